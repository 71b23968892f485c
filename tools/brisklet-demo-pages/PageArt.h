#pragma once
// Pictures of the demo course, drawn with OpenCV from the course text and a seed taken from
// the page's name, so the same course gives the same pixels on every run:
// - a book page (A4 proportions): header band, title, an illustration of bold shapes, the
//   page's sentences, a block of cells and a dashed border that differ from page to page, so
//   the recogniser tells the pages apart even across books;
// - a still for the page's lesson video: the page's illustration and title in 16:9;
// - a card: a title and a line of text over shapes, for the intro and help videos and pictures.

#include <opencv2/core.hpp>
#include <string>

#include "Course.h"

namespace brisklet::demo {

inline const cv::Size kPageSize{1240, 1754};  // A4 at 150 dots per inch
inline const cv::Size kStillSize{480, 270};

cv::Mat drawPage(const Course& course, const Package& package, const Page& page,
                 cv::Size size = kPageSize);
cv::Mat drawStill(const Page& page, cv::Size size = kStillSize);
cv::Mat drawCard(const std::string& title, const std::string& line, unsigned seed,
                 cv::Size size = kStillSize);

unsigned seedOf(const std::string& name);  // FNV-1a of the name

}  // namespace brisklet::demo
