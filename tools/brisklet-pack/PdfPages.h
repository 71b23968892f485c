#pragma once
// Page pictures from the book's PDF, rendered with Poppler. A page is rendered so that its long
// side has kRenderLongSide pixels: twice what recognition keeps of a page (kPageLongSide), so
// that scaling it down smooths the rendering's hard edges the way a camera's optics do, and
// whatever the PDF's page size. Each chosen page is named after the course's page names: by a
// mapping file or by a pattern.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Result.h"
#include "platform/tracking/Features.h"

namespace brisklet::pack {

inline constexpr int kRenderLongSide = 2 * kPageLongSide;

// "12-19", "3,5,7-9": PDF page numbers from 1, in the order given, each once.
Result<std::vector<int>> parsePageRange(std::string_view text);

// A mapping file: one "PDFPAGE NAME" a line ("12 P0101"); blank lines and lines beginning with
// "#" are skipped. Refused with its line when a line says anything else or a page or name
// comes twice.
Result<std::map<int, std::string>> readPageNames(const std::filesystem::path& file);

// A pattern's name for a page: "{page}" is the PDF page number and "{n}" the page's place
// among the chosen pages (from 1), each with an optional width to pad with zeros ("{page:03}"
// gives 012). Refused for an unknown or unclosed field.
Result<std::string> nameFromPattern(std::string_view pattern, int page, int place);

struct RenderedPage {
    int pdfPage = 0;
    std::string name;
    std::filesystem::path picture;  // the PNG written
    float widthMetres = 0;          // the page's printed width, from the PDF's page size
};

// Renders the pages into `folder` (created if missing) as NAME.png.
Result<std::vector<RenderedPage>> renderPdfPages(const std::filesystem::path& pdf,
                                                 const std::vector<int>& pages,
                                                 const std::vector<std::string>& names,
                                                 const std::filesystem::path& folder);

}  // namespace brisklet::pack
