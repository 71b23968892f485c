/*
 * Turns a choice of PDF pages into named PNG files. The page numbers come from a range text and
 * the names from a mapping file or a pattern; the two meet in renderPdfPages as lists matched by
 * index, so their order must agree. Each parsing step refuses bad input with an error meant for
 * the person who wrote it, and checks names before they become file names. While rendering,
 * Poppler's own messages are collected and added to whatever error is returned.
 */
#include "brisklet-pack/PdfPages.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <memory>
#include <opencv2/imgproc.hpp>
#include <optional>
#include <set>
#include <sstream>

#include "platform/picture/Picture.h"
#include "platform/tracking/Dataset.h"

namespace brisklet::pack {

namespace fs = std::filesystem;

namespace {

// PDF page sizes are measured in points, so this turns Poppler's page rectangle into inches.
constexpr double kPointsPerInch = 72;
constexpr double kMetresPerInch = 0.0254;
// Also bounds how far a range can grow: parsePageRange lists its pages one by one before a PDF is
// open to compare them with.
constexpr int kMaxPage = 100000;

// The whole text must be the number. from_chars skips no spaces and takes no plus sign, so " 12"
// and "+12" fail at once, and "12a" fails because parsing stops before the end.
std::optional<int> pageNumber(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > kMaxPage)
        return std::nullopt;
    return value;
}

// Poppler's complaints about a damaged file, gathered while it lives to go with the error they
// lead to, instead of printed.
struct GatheredMessages {
    std::string text;
    // Poppler keeps this address, which is why the object can be neither copied nor assigned. The
    // handler is one for the whole process, so two of these must not live at the same time.
    GatheredMessages() { poppler::set_debug_error_function(gather, &text); }
    // Detached before text is destroyed, or a later message would be written through a dangling
    // pointer.
    ~GatheredMessages() { poppler::set_debug_error_function(nullptr, nullptr); }
    GatheredMessages(const GatheredMessages&) = delete;
    GatheredMessages& operator=(const GatheredMessages&) = delete;

    static void gather(const std::string& message, void* closure) {
        auto& text = *static_cast<std::string*>(closure);
        // The size is tested before adding, so the last message is kept whole and may carry the
        // text past 2000 characters.
        if (text.size() < 2000) text += (text.empty() ? "" : "; ") + message;
    }
};

// The view only borrows the image's bytes, with their row stride; cvtColor writes to a new matrix,
// so the result outlives the image. A 32-bit ARGB pixel lies in little-endian memory as B, G, R,
// A, hence the BGRA conversion.
cv::Mat toBgr(const poppler::image& image) {
    const int type = image.format() == poppler::image::format_rgb24 ? CV_8UC3 : CV_8UC4;
    const cv::Mat view(image.height(), image.width(), type, const_cast<char*>(image.const_data()),
                       static_cast<std::size_t>(image.bytes_per_row()));
    cv::Mat bgr;
    if (type == CV_8UC4)
        cv::cvtColor(view, bgr, cv::COLOR_BGRA2BGR);
    else
        cv::cvtColor(view, bgr, cv::COLOR_RGB2BGR);
    return bgr;
}

}  // namespace

// "3,5,7-9" is cut at its commas into "3", "5" and "7-9" and gives 3, 5, 7, 8, 9. Order matters to
// the caller, since names are matched to pages by place.
Result<std::vector<int>> parsePageRange(std::string_view text) {
    std::vector<int> pages;
    std::set<int> seen;
    // Built before the loop, which eats the text it quotes.
    const Error refused{"\"" + std::string(text) +
                        "\" is not a list of pages (write it as 12-19 or 3,5,7-9)"};
    while (!text.empty()) {
        // Without a further comma the end of the text stands in for it, so the last part needs no
        // case of its own.
        const std::size_t comma = std::min(text.find(','), text.size());
        const std::string_view part = text.substr(0, comma);
        text.remove_prefix(std::min(comma + 1, text.size()));
        const std::size_t dash = part.find('-');
        const auto first = pageNumber(part.substr(0, dash));
        // A part without a dash is a range of one page. "-5" fails on its empty first number,
        // "7-8-9" on its second, "8-9".
        const auto last =
            dash == std::string_view::npos ? first : pageNumber(part.substr(dash + 1));
        if (!first || !last || *last < *first) return refused;
        for (int page = *first; page <= *last; ++page) {
            // Overlaps count too: "3,2-4" is refused at page 3.
            if (!seen.insert(page).second)
                return Error{"page " + std::to_string(page) + " is chosen twice"};
            pages.push_back(page);
        }
    }
    if (pages.empty()) return refused;
    return pages;
}

Result<std::map<int, std::string>> readPageNames(const fs::path& file) {
    std::ifstream in(file);
    if (!in) return Error{"cannot open the page names " + file.string()};
    std::map<int, std::string> names;
    std::set<std::string> taken;
    std::string line;
    // Skipped lines are counted as well, so the number in an error is the one an editor shows.
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string page, name, more;
        // The third word is read only to notice it: "12 P0101 # note" is refused, as a comment
        // needs a line of its own.
        words >> page >> name >> more;
        if (page.empty() || page.front() == '#') continue;
        const std::string where = file.string() + ":" + std::to_string(number) + ": ";
        const auto pdfPage = pageNumber(page);
        if (!pdfPage || name.empty() || !more.empty())
            return Error{where + "expected a PDF page number and a page name (12 P0101)"};
        if (!isPlainFileName(name))
            return Error{where + "\"" + name + "\" is not a plain file name"};
        if (!names.emplace(*pdfPage, name).second)
            return Error{where + "PDF page " + page + " is named twice"};
        // Two pages of one name would be rendered to the same PNG, the second over the first.
        if (!taken.insert(name).second) return Error{where + name + " names two pages"};
    }
    if (names.empty()) return Error{file.string() + " names no pages"};
    return names;
}

// For page 12, "P{page:03}" first gives "P", then the field "page:03" splits into the key "page"
// and the width 3, and "12" is padded to "012": P012. A "}" outside a field is ordinary text.
Result<std::string> nameFromPattern(std::string_view pattern, int page, int place) {
    std::string name;
    while (!pattern.empty()) {
        const std::size_t open = pattern.find('{');
        name += pattern.substr(0, open);
        if (open == std::string_view::npos) break;
        const std::size_t close = pattern.find('}', open);
        if (close == std::string_view::npos)
            return Error{"the page name pattern has a \"{\" without its \"}\""};
        const std::string_view field = pattern.substr(open + 1, close - open - 1);
        const std::size_t colon = std::min(field.find(':'), field.size());
        const std::string_view key = field.substr(0, colon);
        int width = 0;
        // A colon promises a width, so "{page:}" is refused; without a colon the width stays 0 and
        // nothing is padded.
        if (colon < field.size()) {
            const std::string_view digits = field.substr(colon + 1);
            const auto [end, error] =
                std::from_chars(digits.data(), digits.data() + digits.size(), width);
            if (error != std::errc() || end != digits.data() + digits.size() || width > 9)
                return Error{"the page name pattern's {" + std::string(field) +
                             "} has no width from 0 to 9"};
        }
        if (key != "page" && key != "n")
            return Error{"the page name pattern knows {page} and {n}, not {" + std::string(key) +
                         "}"};
        std::string value = std::to_string(key == "page" ? page : place);
        // The width is a minimum: page 1234 in "{page:03}" stays 1234.
        if (static_cast<int>(value.size()) < width)
            value.insert(0, static_cast<std::size_t>(width) - value.size(), '0');
        name += value;
        pattern.remove_prefix(close + 1);
    }
    if (!isPlainFileName(name))
        return Error{"the page name pattern gives \"" + name + "\", not a plain file name"};
    return name;
}

Result<std::vector<RenderedPage>> renderPdfPages(const fs::path& pdf, const std::vector<int>& pages,
                                                 const std::vector<std::string>& names,
                                                 const fs::path& folder) {
    if (names.size() != pages.size()) return Error{"every chosen page needs one name"};
    // Declared before the document so that it hears complaints from loading and outlives the
    // document.
    GatheredMessages messages;
    const std::unique_ptr<poppler::document> document(
        poppler::document::load_from_file(pdf.string()));
    const auto failed = [&](std::string what) {
        return Error{std::move(what) + (messages.text.empty() ? "" : " (" + messages.text + ")")};
    };
    if (!document) return failed("cannot open " + pdf.string() + " as a PDF");
    if (document->is_locked()) return failed(pdf.string() + " is locked with a password");
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return failed("cannot create " + folder.string() + ": " + ec.message());

    poppler::page_renderer renderer;
    renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
    renderer.set_paper_color(0xFFFFFFFF);
    renderer.set_image_format(poppler::image::format_argb32);
    std::vector<RenderedPage> rendered;
    // The first page that fails ends the run; PNGs already written stay in the folder.
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const int number = pages[i];
        if (number > document->pages())
            return failed(pdf.string() + " has " + std::to_string(document->pages()) +
                          " pages, so no page " + std::to_string(number));
        const std::unique_ptr<poppler::page> page(document->create_page(number - 1));
        // A page Poppler could not create gets an empty box and so ends at the check below, before
        // it is dereferenced.
        const poppler::rectf box = page ? page->page_rect() : poppler::rectf();
        const double longSide = std::max(box.width(), box.height());
        if (!(longSide > 0))
            return failed("page " + std::to_string(number) + " of the PDF is empty");
        // A page 720 points long is 10 inches, so it is rendered at kRenderLongSide / 10 dots per
        // inch.
        const double dpi = kRenderLongSide * kPointsPerInch / longSide;
        const poppler::image image = renderer.render_page(page.get(), dpi, dpi);
        if (!image.is_valid())
            return failed("cannot render page " + std::to_string(number) + " of " + pdf.string());
        // Pixels divided by dpi give inches back, whatever the resolution: a page 540 points wide
        // is 7.5 inches, about 0.19 metres.
        RenderedPage out{number, names[i], folder / (names[i] + ".png"),
                         static_cast<float>(image.width() / dpi * kMetresPerInch)};
        TRY_VOID(picture::writePng(out.picture.string(), toBgr(image)));
        rendered.push_back(std::move(out));
    }
    return rendered;
}

}  // namespace brisklet::pack
