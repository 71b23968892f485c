// The check's report, as text and as one HTML page with each page's picture embedded.

#include <openssl/evp.h>

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

#include "brisklet-pack/PackageCheck.h"
#include "brisklet-pack/Subtitles.h"
#include "platform/picture/Picture.h"

namespace brisklet::pack {

namespace {

constexpr int kJpegQuality = 85;
// The legend in reportHtml repeats these two colours as rgb(40,170,60) and rgb(255,140,0), with
// the channels in reverse order, so a change here needs one there.
const cv::Scalar kStrongColour{60, 170, 40};  // BGR: green
const cv::Scalar kSharedColour{0, 140, 255};  // BGR: orange

// These words are printed in both reports and also serve as class names on the list items, so they
// must match the li rules in kStyle.
const char* nameOf(Severity severity) {
    switch (severity) {
        case Severity::Problem:
            return "problem";
        case Severity::Warning:
            return "warning";
        case Severity::Note:
            return "note";
    }
    return "";
}

// Adds a plain "s" for every number but 1, so 0 gives "0 problems"; it suits only words with a
// regular plural.
std::string counted(int n, const char* what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

// Only problems change the verdict: 0 problems and 3 warnings read "0 problems, 3 warnings: ready
// to ship".
std::string summaryOf(const CheckReport& report) {
    const int problems = report.count(Severity::Problem);
    return counted(problems, "problem") + ", " +
           counted(report.count(Severity::Warning), "warning") +
           (problems > 0 ? ": the package would break for a learner" : ": ready to ship");
}

// Builds the line of facts both reports show for a page. An empty likest, or a negative mediaMs or
// sentences, means there is nothing to tell, and that part is left out; 0 sentences is still
// printed.
std::string factsOf(const CheckedPage& page) {
    std::string facts = "trackability " + std::to_string(page.trackability) + " of 100";
    // The share is a fraction turned into a rounded percentage, so 0.376 is shown as 38%.
    if (!page.likest.empty())
        facts += ", most like " + page.likest + " (" +
                 std::to_string(std::lround(page.likestShare * 100)) + "%)";
    if (page.mediaMs >= 0)
        facts += ", " + page.media + " " + formatTimestamp(page.mediaMs, SubtitleFormat::SubRip);
    if (page.sentences >= 0) facts += ", " + std::to_string(page.sentences) + " sentences";
    return facts;
}

// Makes text fit for HTML content and for attributes in double quotes. The single quote is left as
// it is, so an attribute built with this must keep to double quotes.
std::string escaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string base64(const std::vector<std::uint8_t>& bytes) {
    // Each started group of 3 bytes gives 4 characters, and EVP_EncodeBlock also writes a closing
    // zero byte, hence the extra 1. For 5 bytes that is 4 * 2 + 1 = 9, of which 8 are text.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(),
                                  static_cast<int>(bytes.size()));
    // Cuts off the closing zero byte, which the returned count leaves out; the max keeps a
    // negative count from becoming a huge size.
    out.resize(static_cast<std::size_t>(std::max(n, 0)));
    return out;
}

// Draws straight into the given picture, so a caller that still needs the original passes a copy.
void drawFeatures(cv::Mat& picture, const std::vector<cv::KeyPoint>& features,
                  const cv::Scalar& colour) {
    for (const cv::KeyPoint& k : features) {
        // The circle grows with the feature but stays between 3 and 12 pixels in radius: size 8
        // gives 2, raised to 3; size 31 gives 7; size 100 gives 25, lowered to 12.
        const int radius = std::clamp(static_cast<int>(k.size / 4), 3, 12);
        cv::circle(picture, k.pt, radius, colour, 1, cv::LINE_AA);
    }
}

// The page picture with its features drawn, as a data address; empty if there is no picture.
std::string pictureAddress(const CheckedPage& page) {
    if (page.picture.empty()) return {};
    // Copying a cv::Mat shares its pixels, so without the clone the circles would end up in the
    // report's own picture.
    cv::Mat drawn = page.picture.clone();
    drawFeatures(drawn, page.strongest, kStrongColour);
    // Drawn second, so where a feature is in both lists the shared colour lies on top.
    drawFeatures(drawn, page.shared, kSharedColour);
    Result<std::vector<std::uint8_t>> jpeg = picture::encodeJpeg(drawn, kJpegQuality);
    // A picture that cannot be encoded gives an empty address, the same as no picture, and
    // reportHtml then leaves out the image.
    return jpeg.ok() ? "data:image/jpeg;base64," + base64(*jpeg) : std::string();
}

// Used for a page's findings and for the package's. The finding's text is escaped because it can
// quote content; the severity words come from nameOf and need no escaping.
std::string findingsHtml(const std::vector<Finding>& findings) {
    if (findings.empty()) return "<p class=\"fine\">Nothing found.</p>\n";
    std::string html = "<ul>\n";
    for (const Finding& f : findings)
        html += std::string("<li class=\"") + nameOf(f.severity) + "\"><b>" + nameOf(f.severity) +
                "</b> " + escaped(f.text) + "</li>\n";
    return html + "</ul>\n";
}

// Placed inline in the head so the report stays one file. The class names here are the ones
// findingsHtml and reportHtml write, so rename them together.
constexpr const char* kStyle = R"(<style>
body { font-family: DejaVu Sans, sans-serif; margin: 24px; color: #222; background: #f6f6f4; }
h1 { font-size: 22px; } h2 { font-size: 18px; margin: 0 0 6px; }
.summary { font-size: 16px; padding: 8px 12px; border-radius: 6px; display: inline-block; }
.summary.breaks { background: #fbe3e1; color: #8a1c12; } .summary.ships { background: #e4f3e0; color: #245c18; }
section.page { display: flex; gap: 20px; background: #fff; padding: 16px; margin: 16px 0;
  border-radius: 8px; box-shadow: 0 1px 3px rgba(0,0,0,.15); }
section.page img { width: 300px; height: auto; border: 1px solid #ccc; flex: none; }
.facts { color: #555; margin: 0 0 8px; }
ul { padding-left: 0; list-style: none; margin: 0; } li { margin: 4px 0; padding: 4px 8px; border-radius: 4px; }
li b { text-transform: uppercase; font-size: 11px; margin-right: 6px; }
li.problem { background: #fbe3e1; } li.problem b { color: #b3261e; }
li.warning { background: #fdf1d8; } li.warning b { color: #9a6200; }
li.note { background: #eef0f3; } li.note b { color: #555; }
.fine { color: #245c18; margin: 0; }
.legend span { display: inline-block; width: 12px; height: 12px; border-radius: 50%; margin: 0 4px 0 12px;
  vertical-align: middle; border: 2px solid; }
</style>
)";

}  // namespace

// Lists each page with its findings indented below it, then the findings on the package as a
// whole, and ends with the verdict, where a reader of a terminal looks first.
std::string reportText(const CheckReport& report) {
    std::string text = "package " + (report.name.empty() ? std::string("?") : report.name) + ": " +
                       report.zip.filename().string() + ", " + std::to_string(report.zipSize) +
                       " bytes, " + counted(static_cast<int>(report.pages.size()), "page") + "\n";
    const auto lines = [&](const std::vector<Finding>& findings) {
        for (const Finding& f : findings)
            text += std::string("  ") + nameOf(f.severity) + ": " + f.text + "\n";
    };
    for (const CheckedPage& page : report.pages) {
        text += "page " + page.name + ": " + factsOf(page) + "\n";
        lines(page.findings);
    }
    if (!report.findings.empty()) {
        text += "the package:\n";
        lines(report.findings);
    }
    return text + report.name + ": " + summaryOf(report) + "\n";
}

// Puts the verdict and the package's findings first and the pages after them, the reverse of
// reportText. Text taken from the report is escaped as it is added, while the results of
// findingsHtml and pictureAddress are ready to insert and must not be escaped again.
std::string reportHtml(const CheckReport& report) {
    // A package without a name is titled by its zip's file name.
    const std::string title =
        "Check of " + (report.name.empty() ? report.zip.filename().string() : report.name);
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
        escaped(title) + "</title>\n" + kStyle + "</head>\n<body>\n<h1>" + escaped(title) +
        "</h1>\n";
    html += std::string("<p class=\"summary ") + (report.breaks() ? "breaks" : "ships") + "\">" +
            escaped(summaryOf(report)) + "</p>\n";
    html += "<p class=\"facts\">" + escaped(report.zip.string()) + ", " +
            std::to_string(report.zipSize) + " bytes, " +
            counted(static_cast<int>(report.pages.size()), "page") + ".</p>\n";
    html += "<h2>The package</h2>\n" + findingsHtml(report.findings);
    html +=
        "<p class=\"legend\">On each page:<span style=\"border-color: rgb(40,170,60)\"></span>its "
        "strongest features, what the camera finds it by<span style=\"border-color: "
        "rgb(255,140,0)\"></span>features another page has at the same place</p>\n";
    for (const CheckedPage& page : report.pages) {
        html += "<section class=\"page\" id=\"" + escaped(page.name) + "\">\n";
        // The address is made once and kept for the line below, since making it draws and encodes
        // the whole picture.
        if (const std::string address = pictureAddress(page); !address.empty())
            html += "<img src=\"" + address + "\" alt=\"page " + escaped(page.name) + "\">\n";
        html += "<div>\n<h2>" + escaped(page.name) + "</h2>\n<p class=\"facts\">" +
                escaped(factsOf(page)) + "</p>\n" + findingsHtml(page.findings) +
                "</div>\n</section>\n";
    }
    return html + "</body>\n</html>\n";
}

}  // namespace brisklet::pack
