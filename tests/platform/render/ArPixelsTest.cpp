// The AR view's pixel routines against OpenCV drawing the same pictures: the camera scaled as
// cv::resize scales it and the page warped as cv::warpPerspective warps it, pixel for pixel, for
// pages upright, leaning, turned, mirrored, tiny, near the horizon and partly outside the area.

#include <gtest/gtest.h>

#include <array>
#include <opencv2/imgproc.hpp>
#include <random>

#include "platform/render/ArPixels.h"

namespace brisklet::test {
namespace {

cv::Mat noise(cv::Size size, unsigned seed) {
    cv::Mat picture(size, CV_8UC4);
    cv::RNG rng(seed);
    rng.fill(picture, cv::RNG::UNIFORM, 0, 256);
    return picture;
}

int differing(const cv::Mat& a, const cv::Mat& b) {
    return cv::countNonZero(cv::Mat(a != b).reshape(1));
}

using Corners = std::array<cv::Point2f, 4>;

// The picture's texel edges onto the corners, as the painter places a page.
cv::Matx33d toCorners(cv::Size picture, const Corners& corners) {
    const float w = float(picture.width) - 0.5f, h = float(picture.height) - 0.5f;
    const cv::Point2f edges[] = {{-0.5f, -0.5f}, {w, -0.5f}, {w, h}, {-0.5f, h}};
    return cv::getPerspectiveTransform(edges, corners.data());
}

cv::Mat withFullAlpha(cv::Mat picture) {
    cv::insertChannel(cv::Mat(picture.size(), CV_8UC1, cv::Scalar(255)), picture, 3);
    return picture;
}

// Both warps of an opaque picture over the same background, in either alpha mode; whether the
// page shows.
bool expectWarpsAlike(const cv::Mat& picture, const Corners& corners, const std::string& what) {
    const cv::Mat opaque = withFullAlpha(picture.clone());
    const cv::Matx33d m = toCorners(picture.size(), corners);
    const cv::Mat background = withFullAlpha(noise({300, 240}, 99));
    cv::Mat expected = background.clone();
    cv::warpPerspective(opaque, expected, m, expected.size(), cv::INTER_NEAREST,
                        cv::BORDER_TRANSPARENT);
    for (Alpha mode : {Alpha::Opaque, Alpha::Blend}) {
        cv::Mat drawn = background.clone();
        warpOnto(opaque, mode, m, drawn);
        EXPECT_EQ(differing(drawn, expected), 0) << what;
    }
    return differing(expected, background) > 0;
}

TEST(WarpOnto, TakesTheTexelsWarpPerspectiveTakes) {
    const struct {
        const char* what;
        Corners corners;
        bool shows;
    } cases[] = {
        {"upright, filling the area", {{{0, 0}, {300, 0}, {300, 240}, {0, 240}}}, true},
        {"upright, magnified", {{{10, 12}, {290, 12}, {290, 230}, {10, 230}}}, true},
        {"leaning away", {{{110, 20}, {190, 20}, {290, 230}, {10, 230}}}, true},
        {"turned", {{{150, -20}, {320, 100}, {160, 260}, {-20, 130}}}, true},
        {"mirrored", {{{290, 10}, {10, 10}, {10, 230}, {290, 230}}}, true},
        {"partly outside the area", {{{-150, -40}, {250, -20}, {260, 350}, {-100, 320}}}, true},
        {"wholly outside the area", {{{400, 10}, {500, 10}, {500, 100}, {400, 100}}}, false},
        {"near the horizon", {{{148, 0}, {152, 0}, {300, 239}, {0, 239}}}, true},
        {"a few pixels",
         {{{100.2f, 100.7f}, {103.4f, 100.1f}, {103.9f, 102.5f}, {100.1f, 102.2f}}},
         true},
    };
    const cv::Mat picture = noise({97, 61}, 1);
    for (const auto& c : cases) EXPECT_EQ(expectWarpsAlike(picture, c.corners, c.what), c.shows);
}

// Random convex pages over pictures large and small: where floats cannot tell two texels apart
// the doubles decide, so no pixel may differ.
TEST(WarpOnto, RandomPagesTakeTheSameTexelsToo) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> jitter(-60, 60);
    const cv::Size pictures[] = {{1280, 720}, {640, 480}, {33, 17}, {1, 1}};
    int drawn = 0;
    for (int i = 0; i < 24; ++i) {
        const cv::Size size = pictures[i % 4];
        const Corners base{{{40, 30}, {260, 30}, {260, 210}, {40, 210}}};
        Corners corners;
        for (int k = 0; k < 4; ++k) corners[k] = base[k] + cv::Point2f(jitter(rng), jitter(rng));
        // Keep the pages a camera can see: every corner in front.
        const cv::Matx33d m = toCorners({1, 1}, corners);
        bool front = true;
        for (cv::Point2d u : {cv::Point2d(0, 0), {1, 0}, {1, 1}, {0, 1}})
            front &= (m * cv::Vec3d(u.x - 0.5, u.y - 0.5, 1))[2] > 0;
        if (!front) continue;
        drawn += expectWarpsAlike(noise(size, 10 + i), corners, "page " + std::to_string(i));
    }
    EXPECT_GT(drawn, 12);
}

TEST(WarpOnto, BlendsTexelsByTheirAlpha) {
    cv::Mat picture(8, 8, CV_8UC4, cv::Scalar(200, 100, 0, 255));
    picture(cv::Rect(0, 0, 8, 4)).setTo(cv::Scalar(200, 100, 0, 0));    // top: see-through
    picture(cv::Rect(0, 4, 8, 2)).setTo(cv::Scalar(200, 100, 0, 128));  // then half
    cv::Mat area(80, 80, CV_8UC4, cv::Scalar(0, 50, 100, 255));
    warpOnto(picture, Alpha::Blend,
             toCorners(picture.size(), {{{0, 0}, {80, 0}, {80, 80}, {0, 80}}}), area);
    EXPECT_EQ(area.at<cv::Vec4b>(20, 40), cv::Vec4b(0, 50, 100, 255));
    EXPECT_EQ(area.at<cv::Vec4b>(50, 40), cv::Vec4b(100, 75, 50, 255));
    EXPECT_EQ(area.at<cv::Vec4b>(70, 40), cv::Vec4b(200, 100, 0, 255));
}

// The camera picture's part scaled as cv::resize scales it, converted, and placed on the screen.
cv::Mat scaledByOpenCv(const cv::Mat& rgba, cv::Rect part, cv::Size size, cv::Point origin,
                       const cv::Scalar& empty, cv::Size screen) {
    cv::Mat bgra, scaled;
    cv::cvtColor(rgba(part), bgra, cv::COLOR_RGBA2BGRA);
    cv::resize(bgra, scaled, size, 0, 0, cv::INTER_NEAREST);
    cv::Mat out(screen, CV_8UC4, empty);
    const cv::Rect want(origin, screen), have = want & cv::Rect({0, 0}, size);
    scaled(have).copyTo(out(have - origin));
    return out;
}

TEST(ScaleOnto, PicksTheTexelsResizePicksAndFillsWhatItLeavesUncovered) {
    const cv::Scalar empty(115, 100, 90, 255);
    const struct {
        const char* what;
        cv::Size camera;
        cv::Rect part;
        cv::Size size;
        cv::Point origin;
    } cases[] = {
        {"four times, the sides cut off", {64, 48}, {17, 0, 30, 48}, {120, 192}, {5, 0}},
        {"by a fraction", {80, 45}, {0, 0, 80, 45}, {107, 60}, {0, 0}},
        {"shrunk", {200, 150}, {0, 0, 200, 150}, {120, 90}, {0, 0}},
        {"not reaching the screen's edges", {40, 30}, {0, 0, 40, 30}, {100, 75}, {-10, -20}},
    };
    for (const auto& c : cases) {
        const cv::Mat camera = noise(c.camera, 3);
        const cv::Size screen(120, 190);
        cv::Mat drawn(screen, CV_8UC4, cv::Scalar::all(7));
        scaleOnto(camera, c.part, c.size, c.origin, empty, {}, drawn);
        EXPECT_EQ(differing(drawn, scaledByOpenCv(camera, c.part, c.size, c.origin, empty, screen)),
                  0)
            << c.what;
    }
}

// The rows' covered parts are left for the page; the rest is drawn as without them, rows taller
// than a pixel included.
TEST(ScaleOnto, LeavesTheCoveredPartOfEachRow) {
    const cv::Mat camera = noise({30, 48}, 4);
    const cv::Size screen(120, 190);
    const cv::Scalar empty(115, 100, 90, 255);
    std::vector<cv::Range> covered(190, cv::Range(0, 0));
    for (int y = 50; y < 150; ++y) covered[y] = cv::Range(y % 7 ? -5 : 30, y % 3 ? 80 : 500);
    cv::Mat drawn(screen, CV_8UC4, cv::Scalar::all(7));
    scaleOnto(camera, {0, 0, 30, 48}, {120, 192}, {0, 1}, empty, covered, drawn);
    cv::Mat expected = scaledByOpenCv(camera, {0, 0, 30, 48}, {120, 192}, {0, 1}, empty, screen);
    for (int y = 0; y < 190; ++y) {
        const cv::Range r = covered[y] & cv::Range(0, 120);
        expected.row(y).colRange(r).setTo(cv::Scalar::all(7));
    }
    EXPECT_EQ(differing(drawn, expected), 0);
}

// Every pixel of a covered row's part is drawn by the page's warp: none is left showing what
// was under it. Corners are screen pixels, as the painter gives them.
TEST(CoverRows, ThePageDrawsEveryPixelItCovers) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> jitter(-70, 70);
    for (int i = 0; i < 30; ++i) {
        const Corners base{{{40, 30}, {260, 30}, {260, 210}, {40, 210}}};
        Corners corners, centres;
        for (int k = 0; k < 4; ++k) {
            corners[k] = base[k] + cv::Point2f(jitter(rng), jitter(rng));
            centres[k] = corners[k] - cv::Point2f(0.5f, 0.5f);
        }
        const cv::Size picture = i % 2 ? cv::Size(640, 360) : cv::Size(7, 5);
        const cv::Matx33d m = toCorners(picture, centres);
        bool front = true;
        for (cv::Point2d u : {cv::Point2d(-0.5, -0.5),
                              {picture.width - 0.5, -0.5},
                              {picture.width - 0.5, picture.height - 0.5},
                              {-0.5, picture.height - 0.5}})
            front &= (m * cv::Vec3d(u.x, u.y, 1))[2] > 0;
        if (!front) continue;
        std::vector<cv::Range> covered(240, cv::Range(0, 0));
        coverRows(corners, covered);
        cv::Mat area(240, 300, CV_8UC4, cv::Scalar::all(0));  // alpha 0 where nothing is drawn
        warpOnto(withFullAlpha(noise(picture, 20 + i)), Alpha::Opaque, m, area);
        int rows = 0;
        for (int y = 0; y < 240; ++y) {
            const cv::Range r = covered[y] & cv::Range(0, 300);
            if (r.empty()) continue;
            ++rows;
            std::vector<cv::Mat> channels;
            cv::split(area.row(y).colRange(r), channels);
            EXPECT_EQ(cv::countNonZero(channels[3] != 255), 0) << "page " << i << ", row " << y;
        }
        EXPECT_GT(rows, 0) << "page " << i;
    }
}

// A picture on a page keeps its proportions, centred: on an upright page a wide picture takes
// the width, a tall one the height; on a page leaning away its corners follow the perspective,
// the wide picture's centre where the page's diagonals cross.
TEST(FittedOnPage, APictureKeepsItsProportionsCentredOnThePage) {
    using Corners = std::array<cv::Point2f, 4>;
    const Corners upright{{{100, 100}, {300, 100}, {300, 400}, {100, 400}}};  // 2:3
    const auto near = [](const Corners& a, const Corners& b) {
        for (std::size_t i = 0; i < 4; ++i)
            if (cv::norm(a[i] - b[i]) > 0.01) return false;
        return true;
    };
    EXPECT_TRUE(near(fittedOnPage(upright, 2.0f / 3, 2),
                     {{{100, 200}, {300, 200}, {300, 300}, {100, 300}}}));
    EXPECT_TRUE(near(fittedOnPage(upright, 2.0f / 3, 1.0f / 3),
                     {{{150, 100}, {250, 100}, {250, 400}, {150, 400}}}));
    EXPECT_TRUE(near(fittedOnPage(upright, 2.0f / 3, 2.0f / 3), upright));
    EXPECT_TRUE(near(fittedOnPage(upright, 0, 2), upright)) << "a page of unknown proportions";
    EXPECT_TRUE(near(fittedOnPage(upright, 2.0f / 3, 0), upright)) << "a picture of none";

    const Corners leaning{{{150, 100}, {250, 100}, {300, 400}, {100, 400}}};
    const Corners wide = fittedOnPage(leaning, 2.0f / 3, 2);
    cv::Point2f crossing, centre = (wide[0] + wide[1] + wide[2] + wide[3]) * 0.25f;
    // The page's diagonals cross on the vertical middle line; the picture lies across it.
    const cv::Matx33d toPage = cv::getPerspectiveTransform(
        std::array<cv::Point2f, 4>{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}.data(), leaning.data());
    std::vector<cv::Point2f> middle;
    cv::perspectiveTransform(std::vector<cv::Point2f>{{0.5f, 0.5f}}, middle, toPage);
    crossing = middle[0];
    EXPECT_NEAR(centre.x, 200, 0.01);
    EXPECT_NEAR(wide[0].y, wide[1].y, 0.01);  // its top edge stays level, as the page's
    EXPECT_LT(wide[0].y, crossing.y);
    EXPECT_GT(wide[3].y, crossing.y);
}

}  // namespace
}  // namespace brisklet::test
