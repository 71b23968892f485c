/*
 * Tests taking pages out of a PDF book: how they are chosen, named, rendered and packed. The
 * parsing tests need just strings and small text files. The rendering tests draw their own PDF
 * with cairo, one known sample picture per page, so a rendered page can be told from its
 * neighbours by comparing pixels. The last test runs the command-line tool on such a book and
 * loads the dataset it wrote to see that the page width arrived there.
 */
#include <cairo-pdf.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "CommandRun.h"
#include "brisklet-pack/PdfPages.h"
#include "platform/tracking/Dataset.h"
#include "platform/tracking/Synthetic.h"
#include "platform/video/TestMedia.h"

namespace brisklet::pack {
namespace {

namespace fs = std::filesystem;

constexpr double kA5Width = 419.53, kA5Height = 595.28;  // points
// The same width as above: 419.53 points / 72 per inch * 0.0254 m per inch = 0.148 m.
constexpr double kA5WidthMetres = 0.148;

// Deletes whatever the folder held, so two tests must not use the same name.
fs::path scratch(const std::string& name) {
    const fs::path folder = fs::path(BRISKLET_BINARY_DIR) / "test-output" / "pdf-pages" / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// A book of A5 pages, page i showing drawSamplePage(i) over the whole page.
void writeBook(const fs::path& pdf, int pages) {
    cairo_surface_t* surface = cairo_pdf_surface_create(pdf.c_str(), kA5Width, kA5Height);
    cairo_t* cr = cairo_create(surface);
    for (int i = 1; i <= pages; ++i) {
        cv::Mat bgra;
        // cairo's ARGB32 is a native 32-bit word, which on a little-endian machine lies in memory
        // as B, G, R, A. The conversion adds full opacity, so premultiplied alpha changes nothing.
        cv::cvtColor(drawSamplePage(static_cast<unsigned>(i)), bgra, cv::COLOR_BGR2BGRA);
        // cairo uses these pixels in place, so bgra must outlive the surface; its row step is
        // passed as the stride.
        cairo_surface_t* picture = cairo_image_surface_create_for_data(
            bgra.data, CAIRO_FORMAT_ARGB32, bgra.cols, bgra.rows, static_cast<int>(bgra.step));
        // Without save and restore the scale of each page would multiply into the next.
        cairo_save(cr);
        cairo_scale(cr, kA5Width / bgra.cols, kA5Height / bgra.rows);
        cairo_set_source_surface(cr, picture, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_destroy(picture);
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    // The PDF is completed when the last reference to its surface goes, and cr holds one, so both
    // must be released before the file is read.
    cairo_surface_destroy(surface);
}

// How far two pictures are apart, as the mean grey difference at one small size.
double difference(const cv::Mat& a, const cv::Mat& b) {
    cv::Mat small[2];
    for (int i = 0; i < 2; ++i) {
        cv::Mat grey;
        cv::cvtColor(i == 0 ? a : b, grey, cv::COLOR_BGR2GRAY);
        cv::resize(grey, small[i], {120, 160}, 0, 0, cv::INTER_AREA);
    }
    // OpenCV evaluates abs of a difference as absdiff. Stored in an 8-bit Mat first, the negative
    // differences would be cut to 0.
    return cv::mean(cv::abs(small[0] - small[1]))[0];
}

TEST(PdfPages, PageRanges) {
    EXPECT_EQ(*parsePageRange("12-19"), (std::vector<int>{12, 13, 14, 15, 16, 17, 18, 19}));
    EXPECT_EQ(*parsePageRange("3,5,7-9"), (std::vector<int>{3, 5, 7, 8, 9}));
    EXPECT_EQ(*parsePageRange("9,2"), (std::vector<int>{9, 2}));
    // Besides bad syntax, spaces, page 0 and falling ranges are refused, and so is a page chosen
    // twice, even through a range as in 1-3,3. A falling list is fine: 9,2 keeps its order.
    for (const char* bad : {"", "0", "5-3", "a", "1-", "-4", "1,,2", "1 - 3", "2,2", "1-3,3"})
        EXPECT_FALSE(parsePageRange(bad).ok()) << bad;
}

TEST(PdfPages, NamesFromAPattern) {
    // The second argument fills {page} and the third {n}; a width such as 02 pads with zeros, so n
    // = 3 gives 03.
    EXPECT_EQ(*nameFromPattern("P01{n:02}", 12, 3), "P0103");
    EXPECT_EQ(*nameFromPattern("page{page:03}", 7, 1), "page007");
    EXPECT_EQ(*nameFromPattern("U{page}-{n}", 120, 4), "U120-4");
    for (const char* bad : {"P{x}", "P{page", "P{page:x}", "a/{n}", "{n:99}", ".."})
        EXPECT_FALSE(nameFromPattern(bad, 1, 1).ok()) << bad;
}

TEST(PdfPages, NamesFromAMappingFile) {
    const fs::path folder = scratch("names");
    std::ofstream(folder / "good.txt") << "# the book's pages\r\n12 P0101\n\n13 P0102r1\n";
    EXPECT_EQ(*readPageNames(folder / "good.txt"),
              (std::map<int, std::string>{{12, "P0101"}, {13, "P0102r1"}}));
    struct Case {
        std::string text, error;
    };
    const std::vector<Case> cases = {
        {"12 P0101\n12 P0102\n", ":2: PDF page 12 is named twice"},
        {"12 P0101\n13 P0101\n", ":2: P0101 names two pages"},
        {"12\n", ":1: expected a PDF page number and a page name"},
        {"12 P0101 extra\n", ":1: expected"},
        {"x P0101\n", ":1: expected"},
        {"12 ../up\n", ":1: \"../up\" is not a plain file name"},
        {"# nothing\n", "names no pages"},
    };
    for (const Case& c : cases) {
        std::ofstream(folder / "bad.txt", std::ios::trunc) << c.text;
        const auto names = readPageNames(folder / "bad.txt");
        ASSERT_FALSE(names.ok()) << c.text;
        EXPECT_NE(names.error().find(c.error), std::string::npos) << names.error();
    }
}

// The chosen pages are rendered at the resolution recognition wants, show their pages, and know
// their printed width from the PDF.
TEST(PdfPages, RendersTheChosenPages) {
    const fs::path folder = scratch("render");
    writeBook(folder / "book.pdf", 3);
    // Asking for page 3 before page 1 shows that results and names follow the request and not the
    // book's order.
    const auto rendered =
        renderPdfPages(folder / "book.pdf", {3, 1}, {"P0103", "P0101"}, folder / "pages");
    ASSERT_TRUE(rendered) << rendered.error();
    ASSERT_EQ(rendered->size(), 2u);
    for (const auto& [page, seed] : {std::pair{(*rendered)[0], 3u}, {(*rendered)[1], 1u}}) {
        SCOPED_TRACE(page.name);
        const cv::Mat picture = cv::imread(page.picture.string());
        ASSERT_FALSE(picture.empty());
        EXPECT_EQ(std::max(picture.cols, picture.rows), kRenderLongSide);
        EXPECT_NEAR(page.widthMetres, kA5WidthMetres, 0.002);
        // Out of 255 grey levels, the right page may differ by less than 8 on average, while
        // another page must differ by more than 20.
        EXPECT_LT(difference(picture, drawSamplePage(seed)), 8) << "the page as drawn";
        EXPECT_GT(difference(picture, drawSamplePage(seed == 1 ? 3 : 1)), 20) << "not another page";
    }
    EXPECT_EQ((*rendered)[0].pdfPage, 3);

    const auto beyond = renderPdfPages(folder / "book.pdf", {4}, {"P4"}, folder / "pages");
    ASSERT_FALSE(beyond.ok());
    EXPECT_NE(beyond.error().find("has 3 pages, so no page 4"), std::string::npos)
        << beyond.error();
    std::ofstream(folder / "not.pdf") << "%PDF-1.4 but nothing else";
    const auto broken = renderPdfPages(folder / "not.pdf", {1}, {"P1"}, folder / "pages");
    ASSERT_FALSE(broken.ok());
    EXPECT_NE(broken.error().find("cannot open"), std::string::npos) << broken.error();
    EXPECT_FALSE(renderPdfPages(folder / "missing.pdf", {1}, {"P1"}, folder / "pages").ok());
}

// The whole pack from a PDF: its pages rendered, named, packed with the media folder's media at
// the PDF's page width, and checked.
TEST(PdfPages, ToolPacksFromAPdf) {
    const fs::path folder = scratch("tool");
    writeBook(folder / "book.pdf", 2);
    fs::create_directories(folder / "media");
    fs::copy_file(test::testMediaDir() / "colours.mp4", folder / "media" / "P0101.mp4");
    fs::copy_file(test::testMediaDir() / "tone.mp3", folder / "media" / "P0102r1.mp3");
    std::ofstream(folder / "names.txt") << "1 P0101\n2 P0102r1\n";
    const std::string tool = "'" BRISKLET_BINARY_DIR "/tools/brisklet-pack/brisklet-pack' ";
    const std::string common = tool + "--pdf '" + (folder / "book.pdf").string() + "' --media '" +
                               (folder / "media").string() + "' --name unit1 --out '" +
                               (folder / "out").string() + "' ";
    const test::CommandRun run =
        test::runCommand(common + "--page-names '" + (folder / "names.txt").string() + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("PDF page 2: P0102r1"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("page P0101: trackability "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("unit1: 0 problems"), std::string::npos) << run.output;
    const Result<Dataset> dataset = loadDataset(folder / "out" / "unit1.xml");
    ASSERT_TRUE(dataset) << dataset.error();
    ASSERT_EQ(dataset->targets.size(), 2u);
    // No width was given on the command line, so the value has to come from the PDF's page size.
    EXPECT_NEAR(dataset->targets[1].physicalSize.width, kA5WidthMetres, 0.002);

    // {n} counts in the order asked for, so page 2 becomes P0101 and page 1 becomes P0102. The
    // media folder has P0102r1.mp3 but no P0102.mp4, so the pack ends with 1.
    const test::CommandRun pattern =
        test::runCommand(common + "--pages 2,1 --page-pattern 'P01{n:02}'");
    EXPECT_EQ(pattern.status, 1) << pattern.output;
    EXPECT_NE(pattern.output.find("PDF page 1: P0102"), std::string::npos) << pattern.output;
    EXPECT_NE(pattern.output.find("page P0102 has no P0102.mp4"), std::string::npos)
        << pattern.output;
    // Starts from tool, since common already carries --media.
    const test::CommandRun noMedia =
        test::runCommand(tool + "--pdf '" + (folder / "book.pdf").string() +
                         "' --pages 1 --name unit1 --out '" + (folder / "x").string() + "'");
    EXPECT_EQ(noMedia.status, 1);
    EXPECT_NE(noMedia.output.find("--pdf needs --media"), std::string::npos) << noMedia.output;
}

}  // namespace
}  // namespace brisklet::pack
