/*
 * Builds small lesson packages from generated pictures and test media, then tests what the package
 * check says about them. The fixture writes pages and lessons to a folder of its own, and its
 * tests pack them through the library or the command-line tool. One test leaves the package whole,
 * another damages it both before and after the build, and a third follows the tool from packing to
 * exit status. The last goes without the fixture and hands the check packages that cannot be read.
 * Findings are matched by page, severity and a piece of their text.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "CommandRun.h"
#include "brisklet-pack/LessonMaker.h"
#include "brisklet-pack/PackageBuilder.h"
#include "brisklet-pack/PackageCheck.h"
#include "platform/tracking/Features.h"
#include "platform/tracking/Synthetic.h"
#include "platform/video/TestMedia.h"

namespace brisklet::pack {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kFixtures = fs::path(BRISKLET_FIXTURES_DIR) / "course-maker";
const std::string kTool = "'" BRISKLET_BINARY_DIR "/tools/brisklet-pack/brisklet-pack' ";

// Binary mode keeps the bytes unchanged for the exact comparison of HTML reports. A file that
// cannot be opened reads as an empty string.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeAll(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// Two video pages and an audio page with real media (5 s of video, 2 s of sound) and lesson
// files whose sentences fit them: a package with nothing to find.
class CheckedPackage : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's own name is part of the path, so tests of this fixture do not disturb each
        // other's files.
        root = fs::path(BRISKLET_BINARY_DIR) / "test-output" / "check" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Leftovers of an earlier run must go first: copy_file below throws when its target
        // already exists.
        fs::remove_all(root);
        pages = root / "pages";
        lessons = root / "lessons";
        fs::create_directories(pages);
        fs::create_directories(lessons);
        cv::imwrite((pages / "P0001v1.png").string(), drawSamplePage(1));
        cv::imwrite((pages / "P0001r1.jpg").string(), drawSamplePage(2, {640, 480}));
        cv::imwrite((pages / "P0002v1.png").string(), drawSamplePage(3));
        for (const char* page : {"P0001v1", "P0002v1"})
            fs::copy_file(test::testMediaDir() / "colours.mp4",
                          pages / (std::string(page) + ".mp4"));
        fs::copy_file(test::testMediaDir() / "tone.mp3", pages / "P0001r1.mp3");
        // The last sentence ends inside its page's media: at 4900 and 4000 ms of about 5000, and
        // at 1900 ms of about 2000. A later end would be reported as a problem.
        for (const auto& [page, last] :
             {std::pair{"P0001v1", 4900}, {"P0001r1", 1900}, {"P0002v1", 4000}}) {
            const std::vector<LessonSentence> sentences = {
                {"Tom", "汤姆", "Look at this.", "看这个。", 0, 1000},
                {"", "", "It is red.", "它是红色的。", 1200, last}};
            writeAll(lessons / (std::string(page) + ".json"),
                     lessonFileText(sentences, {{}, page, "", "", ""}).valueOr(""));
        }
        options = {pages, "unit1", root / "out", "Unit1Zip", "Unit One", 0.2f};
    }

    // Packs the pages as they now are and checks the ZIP against the lessons. ASSERT needs a void
    // function, so a failed build is noted with EXPECT and the check still runs on the expected
    // path.
    CheckReport buildAndCheck() {
        const Result<PackResult> built = buildPackage(options);
        EXPECT_TRUE(built) << built.error();
        zip = root / "out" / "Unit1Zip.zip";
        return checkPackage({zip, {}, lessons});
    }

    fs::path root, pages, lessons, zip;
    PackOptions options;
};

std::string allText(const CheckReport& report) { return reportText(report); }

TEST_F(CheckedPackage, AGoodPackageIsReadyToShip) {
    const CheckReport report = buildAndCheck();
    EXPECT_EQ(report.count(Severity::Problem), 0) << allText(report);
    EXPECT_EQ(report.count(Severity::Warning), 0) << allText(report);
    EXPECT_EQ(report.name, "unit1");
    EXPECT_EQ(report.zipSize, fs::file_size(zip));
    ASSERT_EQ(report.pages.size(), 3u);
    for (const CheckedPage& page : report.pages) {
        SCOPED_TRACE(page.name);
        EXPECT_GE(page.trackability, kLowTrackability);
        EXPECT_EQ(page.sentences, 2);
        EXPECT_FALSE(page.picture.empty());
        EXPECT_FALSE(page.strongest.empty());
        // Pages of different pictures share little, if anything (nothing under 2 % is named).
        EXPECT_LT(page.likestShare, 0.2) << page.likest;
    }
    // Pages are expected in name order, not in the order SetUp made them: "r" sorts before "v", so
    // the sound page comes first. The lengths may be 100 ms off.
    EXPECT_NEAR(report.pages[0].mediaMs, 2000, 100) << report.pages[0].name;  // P0001r1.mp3
    EXPECT_NEAR(report.pages[1].mediaMs, 5000, 100) << report.pages[1].name;  // P0001v1.mp4

    const std::string text = reportText(report);
    EXPECT_NE(text.find("page P0001v1: trackability "), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("unit1: 0 problems, 0 warnings: ready to ship\n")) << text;
    const std::string html = reportHtml(report);
    std::size_t pictures = 0;
    for (std::size_t at = html.find("src=\"data:image/jpeg;base64,/9j/"); at != std::string::npos;
         at = html.find("src=\"data:image/jpeg;base64,/9j/", at + 1))
        ++pictures;
    EXPECT_EQ(pictures, 3u) << "one JPEG picture per page";

    // The tool gets the folder instead of the ZIP and has to find the package in it. Its HTML must
    // equal the library's byte for byte, so the report may hold nothing that changes between runs.
    const test::CommandRun run =
        test::runCommand(kTool + "check " + quoted(root / "out") + " --lessons " + quoted(lessons) +
                         " --html " + quoted(root / "report.html"));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(readAll(root / "report.html"), html);
}

struct Expected {
    std::string page;  // empty: the package as a whole
    Severity severity;
    // A part of the finding's text, not the whole; an empty string matches any finding.
    std::string text;
};

bool found(const CheckReport& report, const Expected& e) {
    const std::vector<Finding>* list = &report.findings;
    for (const CheckedPage& page : report.pages)
        if (page.name == e.page) list = &page.findings;
    // A named page that the report lacks leaves list on the package's findings; without this line
    // a match there would pass as the page's.
    if (!e.page.empty() && list == &report.findings) return false;
    return std::any_of(list->begin(), list->end(), [&](const Finding& f) {
        return f.severity == e.severity && f.text.find(e.text) != std::string::npos;
    });
}

// Removes one entry from a ZIP in place.
void removeEntry(const fs::path& path, const char* name) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), 0, &error);
    ASSERT_NE(archive, nullptr);
    zip_delete(archive, static_cast<zip_uint64_t>(zip_name_locate(archive, name, 0)));
    // libzip writes the changed archive on close, so this is where the removal takes effect or
    // fails.
    ASSERT_EQ(zip_close(archive), 0);
}

// A package broken in every way the check knows, each found on its page with how much it
// matters, and the exit status that stops a pack.
TEST_F(CheckedPackage, ABrokenPackageIsReportedPageByPage) {
    cv::Mat copy = drawSamplePage(1);  // P0002v1 all but the same picture as P0001v1
    cv::rectangle(copy, {20, 20, 60, 40}, cv::Scalar(0, 0, 255), cv::FILLED);
    cv::imwrite((pages / "P0002v1.png").string(), copy);
    // The file is there under the right name, so the pack goes through, but its 4000 bytes are no
    // video.
    writeAll(pages / "P0002v1.mp4", std::string(4000, 'v'));
    // An even grey page, 480 wide and 640 high, with detail in just one 120 by 120 corner. It can
    // still be packed, but is too plain to be found reliably, hence a warning and not a problem.
    cv::Mat plain(640, 480, CV_8UC3, cv::Scalar(225, 225, 225));
    drawSamplePage(7, {480, 640})(cv::Rect(0, 0, 120, 120)).copyTo(plain(cv::Rect(0, 0, 120, 120)));
    cv::imwrite((pages / "P0003v1.png").string(), plain);
    fs::copy_file(pages / "P0001v1.mp4", pages / "P0003v1.mp4");
    fs::remove_all(lessons);
    fs::copy(kFixtures / "broken-lessons", lessons);
    ASSERT_TRUE(buildPackage(options));
    zip = root / "out" / "Unit1Zip.zip";
    // From here on the finished package is altered, which has to follow the build, as building
    // again would write these files afresh. Taking an entry out leaves the file list still naming
    // it and changes the ZIP's size, so the catalogue's zipSize no longer fits either.
    removeEntry(zip, "P0001r1.mp3");
    json list = json::parse(readAll(root / "out" / "unit1.txt"));
    for (json& file : list["data"])
        if (file["name"] == "P0001v1.mp4") file["size"] = file["size"].get<int>() + 1;
    list["data"].push_back({{"name", "P0009v1.mp4"}, {"size", 10}});
    writeAll(root / "out" / "unit1.txt", list.dump());
    const CheckReport report = checkPackage({zip, {}, lessons});

    // Sentence 5 ends at 6000 ms, past the video's 5000. Some texts stop before details such as
    // the decoder's message, and the order of the rows does not matter, as each is looked up by
    // itself.
    const std::vector<Expected> expected = {
        {"P0001v1", Severity::Problem,
         "less than its lesson: sentence 5 runs past its end (the last ends at 00:00:06,000)"},
        {"P0001v1", Severity::Warning, "lesson: sentences 1 and 2 overlap by 200 ms"},
        {"P0001v1", Severity::Problem, "lesson: sentence 3 has no English text"},
        {"P0001v1", Severity::Warning,
         "lesson: sentence 4's Chinese text \"White.\" has no Chinese"},
        {"P0001v1", Severity::Problem, "lesson: sentence 5 has no Chinese text (untranslated)"},
        {"P0001r1", Severity::Problem,
         "the ZIP has no P0001r1.mp3: the page is found but plays nothing"},
        {"P0001r1", Severity::Problem,
         "P0001r1.json does not bind (Modules[0].Sentences[0].MtcBegin: expected a 32-bit integer, "
         "got null)"},
        {"P0002v1", Severity::Problem, "P0002v1.mp4 does not decode ("},
        {"P0002v1", Severity::Note, "no lesson file"},
        {"P0003v1", Severity::Warning, "too plain or too repetitive to be found reliably"},
        {"", Severity::Problem, "P0001v1.mp4 has "},  // its size, one byte off the list's
        {"", Severity::Problem, "P0001r1.mp3 is in the file list but not in the ZIP"},
        {"", Severity::Problem, "P0009v1.mp4 is in the file list but not in the ZIP"},
        {"", Severity::Problem, "the catalogue entry's zipSize is"},
    };
    for (const Expected& e : expected)
        EXPECT_TRUE(found(report, e)) << e.page << ": " << e.text << "\n" << reportText(report);
    // Likeness goes both ways, so the finding may stand on either page of the pair.
    const bool alike = found(report, {"P0002v1", Severity::Problem, "looks like P0001v1: "}) ||
                       found(report, {"P0001v1", Severity::Problem, "looks like P0002v1: "});
    EXPECT_TRUE(alike) << reportText(report);
    EXPECT_TRUE(report.breaks());
    // The empty text matches any problem, so this rules out every problem on the page, while its
    // warning is expected above.
    EXPECT_FALSE(found(report, {"P0003v1", Severity::Problem, ""})) << "a plain page still works";

    const std::string html = reportHtml(report);
    EXPECT_NE(html.find("sentence 4's Chinese text &quot;White.&quot;"), std::string::npos);
    const test::CommandRun run =
        test::runCommand(kTool + "check " + quoted(zip) + " --lessons " + quoted(lessons));
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("  problem: P0002v1.mp4 does not decode"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("the package would break for a learner"), std::string::npos)
        << run.output;
}

// The check ends every pack: the tool's exit status is the check's.
TEST_F(CheckedPackage, APackEndsWithTheCheck) {
    const std::string common = kTool + "--pages " + quoted(pages) + " --name unit1 --out " +
                               quoted(root / "cli") + " --lessons " + quoted(lessons);
    const test::CommandRun good = test::runCommand(common);
    EXPECT_EQ(good.status, 0) << good.output;
    EXPECT_NE(good.output.find("unit1: 0 problems, 0 warnings: ready to ship"), std::string::npos)
        << good.output;
    EXPECT_TRUE(readAll(root / "cli" / "unit1.check.html").starts_with("<!DOCTYPE html>"));

    // One broken lesson is put in and the same command runs again into the same folder. Packing
    // still works, so the exit status of 1 comes from the check.
    writeAll(lessons / "P0001r1.json", readAll(kFixtures / "broken-lessons/P0001r1.json"));
    const test::CommandRun broken = test::runCommand(common);
    EXPECT_EQ(broken.status, 1) << broken.output;
    EXPECT_NE(broken.output.find("P0001r1.json does not bind"), std::string::npos) << broken.output;
    EXPECT_TRUE(fs::exists(root / "cli" / "unit1.zip")) << "the package is there to look at";
}

// What the check cannot read is a problem of the package, never a failure of the check.
TEST(PackageCheck, PackagesItCannotRead) {
    const fs::path root = fs::path(BRISKLET_BINARY_DIR) / "test-output" / "check" / "unreadable";
    fs::remove_all(root);
    fs::create_directories(root / "empty");
    writeAll(root / "garbage.zip", "not a zip at all");
    {
        int error = 0;
        zip_t* archive =
            zip_open((root / "hostile.zip").c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        // zip_source_buffer does not copy its data, and libzip reads it when the archive is
        // closed, so the buffer has to live until then. The final 0 keeps libzip from freeing it.
        static const char data[] = "x";
        for (const char* name : {"../evil.txt", "notes.txt"})
            zip_file_add(archive, name, zip_source_buffer(archive, data, 1, 0), 0);
        zip_close(archive);
    }
    struct Case {
        fs::path package;
        std::string problem;
    };
    // One ZIP stands in three rows, because the check must go on after its first finding: the
    // entry name that leads out of the folder, the absent dataset and the absent file list all
    // belong in its report.
    const std::vector<Case> cases = {
        {root / "nowhere.zip", "does not exist"},
        {root / "empty", "holds no ZIP: name the package's ZIP"},
        {root / "garbage.zip", "the ZIP does not open ("},
        {root / "hostile.zip", "the ZIP's entry \"../evil.txt\" is not a plain file name"},
        {root / "hostile.zip", "the ZIP holds no dataset"},
        {root / "hostile.zip", "no file list"},
    };
    for (const Case& c : cases) {
        const CheckReport report = checkPackage({c.package, {}, {}});
        EXPECT_TRUE(report.breaks()) << c.package;
        EXPECT_TRUE(found(report, {"", Severity::Problem, c.problem})) << c.problem << "\n"
                                                                       << reportText(report);
        EXPECT_FALSE(reportHtml(report).empty());
    }
}

}  // namespace
}  // namespace brisklet::pack
