#pragma once
// Whether a page picture drawn in a pose looks like the frame, told tile by tile: a fit from a
// few look-alike features (a photograph's texture, another page of the same layout, a mirrored
// print) puts the picture where the frame shows something else, and most of its tiles disagree,
// while a page in view agrees wherever it is not covered or washed out by glare. Only tiles
// where the picture is textured count (a plain area looks like anything plain), and none where
// the page shows what other pages of its dataset show at the same place (SharedCells): that part
// would agree for every page of the book.

#include <opencv2/core.hpp>
#include <span>

#include "platform/tracking/Dataset.h"

namespace brisklet {

// A page shown larger than this (frame pixels per page pixel) is a close-up: a piece of it
// magnified and soft, smooth shapes that look like any other smooth shapes.
inline constexpr double kCloseUpScale = 1.5;

struct Likeness {
    int looked = 0;    // tiles that count
    int agreeing = 0;  // of them, those whose picture correlates with the frame
    int lookedWhereSeen = 0, agreeingWhereSeen = 0;  // the same where the evidence lies
    bool closeUp = false;  // the page is shown larger than its picture: it must agree more

    // Enough tiles agree, and a good share of them; or, where a page is partly covered, a smaller
    // share, and most of those where it is seen.
    bool agrees() const;
};

// Spread of the Laplacian against the spread of the grey levels, inside the mask: how sharp a
// picture is, whatever its lighting.
double sharpness(const cv::Mat& grey, const cv::Mat& mask);
// A drawing of the page blurred as much as the frame is, inside the mask (the frame out of
// focus or moving): blurs `drawing` by the first of `sigmas` (pixels, increasing) past which the
// sharpness comes no closer to the frame's, and gives that sigma (0 for none).
double blurToSharpness(const cv::Mat& frame, cv::Mat& drawing, const cv::Mat& mask,
                       std::span<const double> sigmas);

// `grey` is the frame, `picture` the grey page picture at the page size the pose maps from.
// `evidence` (frame points, such as those of the pairs that placed the page) says where the
// page is seen, on the tiles they lie on and beside: a page partly covered agrees there, and
// less elsewhere, where a hand may cover it. No evidence: the whole page is seen.
// Tiles are smaller for a page seen small, so that it too has enough of them.
Likeness pictureLikeness(const cv::Mat& grey, const cv::Mat& picture, const cv::Matx33d& pose,
                         const SharedCells& shared, std::span<const cv::Point2f> evidence = {});

}  // namespace brisklet
