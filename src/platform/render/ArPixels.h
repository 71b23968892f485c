#pragma once
// The AR view's pixel work, written straight into a frame buffer of B, G, R, A bytes: the camera
// picture scaled to the screen from its RGBA texels as they are, and a page's picture warped onto
// its corners. Both take the nearest texel, exactly the texels OpenCV's resize and
// warpPerspective would take, but visit only the pixels a picture covers and copy nothing on the
// way.

#include <array>
#include <opencv2/core/mat.hpp>
#include <opencv2/core/matx.hpp>
#include <vector>

namespace brisklet {

enum class Alpha { Opaque, Blend };  // a picture whose every texel is opaque, or any picture

// Writes the RGBA picture into `bgra` (made its size, unless it is) in B, G, R, A order, and
// tells whether every texel is opaque, learnt in the same pass.
Alpha toScreenOrder(const cv::Mat& rgba, cv::Mat& bgra);

// Fills `screen` with `part` of the RGBA picture scaled to `size` (as cv::resize with
// INTER_NEAREST would), its top left at `-origin` on the screen; what it leaves uncovered gets
// `empty` (B, G, R, A). The columns `covered` of each row (one range a row, or none at all) are
// left as they are, for an opaque page to cover.
void scaleOnto(const cv::Mat& rgba, cv::Rect part, cv::Size size, cv::Point origin,
               const cv::Scalar& empty, const std::vector<cv::Range>& covered, cv::Mat& screen);

// Widens each row's range in `rows` to the pixels that the convex quadrangle `corners` (pixels
// from the top left, a pixel's centre half a pixel in) covers a pixel deep, where that is wider:
// a page warped onto those corners draws every one of them.
void coverRows(const std::array<cv::Point2f, 4>& corners, std::vector<cv::Range>& rows);

// Where a picture goes on a page: fitted inside it with its own proportions (`pictureAspect`,
// width over height) and centred, the page being `pageAspect` as printed; the corners (in the
// order of `page`: top left, top right, bottom right, bottom left) follow the page's
// perspective. An aspect that is not above 0 (unknown) gives the page's own corners.
std::array<cv::Point2f, 4> fittedOnPage(const std::array<cv::Point2f, 4>& page, float pageAspect,
                                        float pictureAspect);

// Draws the BGRA picture onto `area` through `toArea` (picture texels to area pixels), as
// cv::warpPerspective with INTER_NEAREST samples it at pixel centres; texels are blended by their
// alpha unless the picture is opaque. Only the rows and spans that the picture's quadrangle
// covers are visited; `toArea` must keep the picture in front (its corners' w above 0), as a
// page's perspective does.
void warpOnto(const cv::Mat& bgra, Alpha alpha, const cv::Matx33d& toArea, cv::Mat& area);

}  // namespace brisklet
