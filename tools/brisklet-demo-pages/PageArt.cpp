/*
 * Paints book pages, video stills and title cards layer by layer into an 8-bit picture with blue,
 * green, red channels, so later calls cover earlier ones. Each drawing seeds one random generator,
 * takes its main hue from it first, then hands the same generator to the shape helpers in a fixed
 * order; adding, removing or moving a random draw changes everything drawn from it afterwards.
 * Page measurements are written for a width of 1240 pixels and scaled, while stills scale from a
 * height of 270 and cards from a width of 480. The three share the illustration of random shapes,
 * so a change there alters them all.
 */
#include "PageArt.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <opencv2/imgproc.hpp>
#include <sstream>
#include <vector>

namespace brisklet::demo {

namespace {

const cv::Scalar kInk{40, 35, 30};
const cv::Scalar kPaper{250, 250, 247};

// A saturated colour of the given hue (0..180, OpenCV's scale) and brightness.
cv::Scalar hueColour(int hue, int saturation = 200, int value = 210) {
    // OpenCV converts a one-pixel picture here, so colours agree with its own 8-bit hue scale of
    // two degrees a step. The remainder wraps 180 back to 0, since both mean red.
    cv::Mat hsv(1, 1, CV_8UC3, cv::Scalar(hue % 180, saturation, value));
    cv::Mat bgr;
    cv::cvtColor(hsv, bgr, cv::COLOR_HSV2BGR);
    const cv::Vec3b c = bgr.at<cv::Vec3b>(0, 0);
    return {static_cast<double>(c[0]), static_cast<double>(c[1]), static_cast<double>(c[2])};
}

// The upper bound of uniform is excluded: hue 0 to 179, saturation 120 to 255, brightness 60 to
// 239.
cv::Scalar randomColour(cv::RNG& rng) {
    // Brightness spread wide on purpose: the recogniser sees grey, so neighbouring shapes must
    // differ in lightness and not only in hue.
    return hueColour(rng.uniform(0, 180), rng.uniform(120, 256), rng.uniform(60, 240));
}

// Rounds to the nearest pixel: 70 at scale 0.5 gives 35. A small measure can round to 0, as 3 does
// at scale 0.1, which is why callers wrap line thicknesses in std::max.
int scaled(int value, double scale) { return static_cast<int>(std::lround(value * scale)); }

// Ten corners, 36 degrees apart, alternate between the outer and inner radius, which gives five
// points. `turn` is in radians and rotates the whole star.
std::vector<cv::Point> starPoints(cv::Point centre, int outer, int inner, double turn) {
    std::vector<cv::Point> points;
    for (int i = 0; i < 10; ++i) {
        const double angle = turn + i * std::numbers::pi / 5;
        const int r = i % 2 == 0 ? outer : inner;
        points.emplace_back(centre.x + static_cast<int>(r * std::cos(angle)),
                            centre.y + static_cast<int>(r * std::sin(angle)));
    }
    return points;
}

// Bold overlapping shapes with dark outlines: corners and edges at many scales.
void drawIllustration(cv::Mat& picture, cv::Rect area, cv::RNG& rng, int tint) {
    cv::rectangle(picture, area, hueColour(tint, 40, 245), cv::FILLED);
    // Shape sizes are in hundredths of the shorter side, so they keep their proportion at any
    // picture size. On the full page the area is 1100 by 640: unit is 6.4, the outline 5 pixels
    // and the radii run from 32 to 108.
    const double unit = std::min(area.width, area.height) / 100.0;
    const int outline = std::max(1, static_cast<int>(unit * 0.8));
    auto somewhere = [&] {
        return cv::Point(area.x + rng.uniform(0, area.width), area.y + rng.uniform(0, area.height));
    };
    // This is a view on the same pixels, not a copy. Drawing through it clips the shapes at the
    // area's edge, so none spills over the title or the text; points must then be relative to the
    // area's corner, hence the shift.
    cv::Mat canvas = picture(area);
    const cv::Point shift(-area.x, -area.y);
    // The kinds take turns, so 26 rounds give 7 circles, 7 boxes, 6 triangles and 6 stars whatever
    // the seed. Only place, size, colour and form are random.
    for (int i = 0; i < 26; ++i) {
        const cv::Point at = somewhere() + shift;
        const int r = static_cast<int>(unit * rng.uniform(5, 18));
        const cv::Scalar colour = randomColour(rng);
        switch (i % 4) {
            case 0:
                cv::circle(canvas, at, r, colour, cv::FILLED, cv::LINE_AA);
                cv::circle(canvas, at, r, kInk, outline, cv::LINE_AA);
                break;
            case 1: {
                // The point is the box's top left corner; its height is 0.6 to 1.5 times r against
                // a width of 2r.
                const cv::Rect box(
                    at, cv::Size(r * 2, static_cast<int>(r * rng.uniform(6, 16) / 10.0)));
                cv::rectangle(canvas, box, colour, cv::FILLED);
                cv::rectangle(canvas, box, kInk, outline);
                break;
            }
            case 2: {
                std::vector<cv::Point> corners{at,
                                               at + cv::Point(rng.uniform(-2 * r, 2 * r), 2 * r),
                                               at + cv::Point(2 * r, rng.uniform(-r, r))};
                // Three corners always form a convex shape, so the simpler fill is enough here;
                // the star has inward corners and needs fillPoly.
                cv::fillConvexPoly(canvas, corners, colour, cv::LINE_AA);
                cv::polylines(canvas, corners, true, kInk, outline, cv::LINE_AA);
                break;
            }
            default: {
                const auto star = starPoints(at, r, r / 2, rng.uniform(0.0, 1.3));
                cv::fillPoly(canvas, std::vector<std::vector<cv::Point>>{star}, colour,
                             cv::LINE_AA);
                cv::polylines(canvas, star, true, kInk, outline, cv::LINE_AA);
                break;
            }
        }
    }
    // Drawn last and on the whole picture, not on the clipped view, so the frame covers the cut
    // edges of the shapes and can reach half its thickness beyond the area.
    cv::rectangle(picture, area, kInk, std::max(2, outline * 2));
}

// A block of cells like a two-dimensional code, with three solid corner marks.
void drawCellBlock(cv::Mat& picture, cv::Point origin, int cell, cv::RNG& rng) {
    constexpr int kCells = 11;
    for (int y = 0; y < kCells; ++y)
        for (int x = 0; x < kCells; ++x) {
            // The marks are 3 by 3 cells at the top left, top right and bottom left; the bottom
            // right stays random.
            const bool corner = ((x < 3 || x >= kCells - 3) && y < 3) || (x < 3 && y >= kCells - 3);
            // A mark is a dark ring around one light cell. With 11 cells the remainder is taken by
            // 8, so columns 1 and 9 both give 1: cell (9, 1) is light, while (8, 1) is dark. Mark
            // cells take no random number, so 94 of the 121 cells do.
            const bool dark =
                corner ? !(x % (kCells - 3) == 1 && y % (kCells - 3) == 1) : rng.uniform(0, 2) == 1;
            if (dark)
                cv::rectangle(picture,
                              cv::Rect(origin.x + x * cell, origin.y + y * cell, cell, cell), kInk,
                              cv::FILLED);
        }
}

// Dashes of random lengths along the page's edge.
void drawDashedBorder(cv::Mat& picture, int inset, int thickness, cv::RNG& rng, cv::Scalar colour) {
    const int w = picture.cols - 2 * inset;
    const int h = picture.rows - 2 * inset;
    const int perimeter = 2 * (w + h);
    // Turns a distance along the border into a point, clockwise from the top left corner. On the
    // full page w is 1196 and h is 1710, so distance 1300 lies on the right side, 104 pixels below
    // its top, at (1218, 126).
    auto along = [&](int d) {
        if (d < w) return cv::Point(inset + d, inset);
        d -= w;
        if (d < h) return cv::Point(inset + w, inset + d);
        d -= h;
        if (d < w) return cv::Point(inset + w - d, inset + h);
        return cv::Point(inset, inset + h - (d - w));
    };
    // A dash is a row of overlapping dots, which lets it bend round a corner. At thickness 10
    // dashes are 20 to 89 pixels long, gaps 20 to 49, with a dot of radius 5 every 6 pixels.
    // Thickness must be at least 1 for the loop to advance.
    for (int d = 0; d < perimeter;) {
        const int dash = rng.uniform(thickness * 2, thickness * 9);
        // The limit stops the last dash at the starting corner, so it does not run on over the
        // first one.
        for (int step = d; step < std::min(d + dash, perimeter); step += thickness / 2 + 1)
            cv::circle(picture, along(step), thickness / 2, colour, cv::FILLED);
        d += dash + rng.uniform(thickness * 2, thickness * 5);
    }
}

// Draws `text` wrapped to `width`, starting with its first baseline at `y`; returns the
// baseline after the last line.
int drawWrapped(cv::Mat& picture, const std::string& text, cv::Point at, int width, double scale,
                int thickness, cv::Scalar colour, int font = cv::FONT_HERSHEY_SIMPLEX) {
    std::istringstream words(text);
    std::string word, line;
    int baseline = 0;
    const int lineHeight =
        static_cast<int>(cv::getTextSize("Ag", font, scale, thickness, &baseline).height * 1.9);
    // Draws the collected line and moves down by one line. The x position never changes, so
    // continuation lines align with the first.
    auto flush = [&] {
        cv::putText(picture, line, at, font, scale, colour, thickness, cv::LINE_AA);
        at.y += lineHeight;
        line.clear();
    };
    while (words >> word) {
        const std::string longer = line.empty() ? word : line + " " + word;
        // A word wider than the whole width still gets a line of its own: with an empty line it is
        // taken unmeasured, so no empty line is flushed before it.
        if (!line.empty() &&
            cv::getTextSize(longer, font, scale, thickness, &baseline).width > width)
            flush(), line = word;
        else
            line = longer;
    }
    // The loop flushes a line only when the next word does not fit, so the last one is still
    // waiting here. Text without words draws nothing and returns the starting baseline.
    if (!line.empty()) flush();
    return at.y;
}

// Puts one unwrapped line in the middle of the picture's width; `y` is the baseline, not the top.
void drawCentred(cv::Mat& picture, const std::string& text, int y, double scale, int thickness,
                 cv::Scalar colour, int font = cv::FONT_HERSHEY_DUPLEX) {
    int baseline = 0;
    const cv::Size size = cv::getTextSize(text, font, scale, thickness, &baseline);
    cv::putText(picture, text, {(picture.cols - size.width) / 2, y}, font, scale, colour, thickness,
                cv::LINE_AA);
}

// Headphones: the mark of a page whose lesson is a sound.
void drawHeadphones(cv::Mat& picture, cv::Point centre, int r) {
    const int thick = std::max(3, r / 6);
    // Angles grow clockwise because y points down, so 180 to 360 is the upper half: the headband,
    // whose ends meet the two cups.
    cv::ellipse(picture, centre, {r, r}, 0, 180, 360, kInk, thick, cv::LINE_AA);
    for (int side : {-1, 1}) {
        const cv::Rect cup(centre.x + side * r - r / 4, centre.y - r / 8, r / 2, r / 2 + r / 4);
        cv::rectangle(picture, cup, hueColour(10, 220, 230), cv::FILLED);
        cv::rectangle(picture, cup, kInk, thick / 2);
    }
}

// A triangle in a circle: the mark of a page whose lesson is a video.
void drawPlayMark(cv::Mat& picture, cv::Point centre, int r) {
    cv::circle(picture, centre, r, hueColour(100, 220, 200), cv::FILLED, cv::LINE_AA);
    cv::circle(picture, centre, r, kInk, std::max(3, r / 8), cv::LINE_AA);
    // The tip reaches further from the centre than the flat side, r / 2 against r / 3, so the
    // triangle's weight sits near the middle of the circle.
    const std::vector<cv::Point> play{centre + cv::Point(-r / 3, -r / 2),
                                      centre + cv::Point(-r / 3, r / 2),
                                      centre + cv::Point(r / 2, 0)};
    cv::fillConvexPoly(picture, play, kPaper, cv::LINE_AA);
}

}  // namespace

unsigned seedOf(const std::string& name) {
    unsigned hash = 2166136261u;
    // The unsigned char keeps bytes above 127 from turning negative before the exclusive or, and
    // unsigned overflow wraps by definition. A different hash would redraw all pages.
    for (const unsigned char c : name) hash = (hash ^ c) * 16777619u;
    return hash;
}

cv::Mat drawPage(const Course& course, const Package& package, const Page& page, cv::Size size) {
    // Heights are scaled by the width too, so `size` should keep the proportions of kPageSize.
    const double s = size.width / 1240.0;
    cv::RNG rng(seedOf(page.name));
    // drawStill also seeds with the page's name and draws the hue first, so a page and its still
    // share their colours. The shapes' positions differ, as they depend on the area's size.
    const int tint = rng.uniform(0, 180);
    cv::Mat picture(size, CV_8UC3, kPaper);
    const int margin = scaled(70, s);
    const int inner = size.width - 2 * margin;

    // Header band: course, book and unit.
    cv::rectangle(picture, cv::Rect(0, 0, size.width, scaled(150, s)), hueColour(tint, 170, 150),
                  cv::FILLED);
    cv::putText(picture, course.title + "  |  " + package.title, {margin, scaled(92, s)},
                cv::FONT_HERSHEY_SIMPLEX, 1.25 * s, kPaper, std::max(1, scaled(3, s)), cv::LINE_AA);
    int baseline = 0;
    // The unit is measured first because putText places text by its left end, and this one has to
    // end at the right margin.
    const cv::Size unitSize =
        cv::getTextSize(page.unit, cv::FONT_HERSHEY_DUPLEX, 1.5 * s, scaled(3, s), &baseline);
    cv::putText(picture, page.unit, {size.width - margin - unitSize.width, scaled(95, s)},
                cv::FONT_HERSHEY_DUPLEX, 1.5 * s, kPaper, std::max(1, scaled(3, s)), cv::LINE_AA);

    // Title with the lesson's kind beside it.
    const int markRadius = scaled(55, s);
    if (page.isAudio())
        drawHeadphones(picture, {margin + markRadius, scaled(250, s)}, markRadius);
    else
        drawPlayMark(picture, {margin + markRadius, scaled(250, s)}, markRadius);
    cv::putText(picture, page.title, {margin + 2 * markRadius + scaled(40, s), scaled(285, s)},
                cv::FONT_HERSHEY_TRIPLEX, 2.6 * s, kInk, std::max(1, scaled(5, s)), cv::LINE_AA);

    drawIllustration(picture, cv::Rect(margin, scaled(350, s), inner, scaled(640, s)), rng, tint);

    // The page's text, speakers in the page's colour.
    int y = scaled(1080, s);
    // `y` carries the next free baseline from one sentence to the next, with a gap of 12 scaled
    // pixels between them.
    for (const Sentence& sentence : page.sentences) {
        int x = margin;
        if (!sentence.titleEn.empty()) {
            const std::string speaker = sentence.titleEn + ":";
            cv::putText(picture, speaker, {x, y}, cv::FONT_HERSHEY_DUPLEX, 1.35 * s,
                        hueColour(tint, 220, 140), std::max(1, scaled(3, s)), cv::LINE_AA);
            x += cv::getTextSize(speaker + " ", cv::FONT_HERSHEY_DUPLEX, 1.35 * s, scaled(3, s),
                                 &baseline)
                     .width;
        }
        // The width shrinks by what the speaker took, so the right edge stays put: after a speaker
        // 200 pixels wide on the full page, text starts at 270, is 900 wide and ends at 1170.
        // Wrapped lines hang under the sentence, not under the speaker.
        y = drawWrapped(picture, sentence.en, {x, y}, inner - (x - margin), 1.35 * s,
                        std::max(1, scaled(2, s)), kInk) +
            scaled(12, s);
    }

    // Along the bottom: the cell block, a hint and the page's name.
    const int cell = scaled(26, s);
    // The 11 must equal kCells in drawCellBlock, here and in the two text positions below. On the
    // full page the block is 286 pixels square with its top at 1358.
    const cv::Point blockAt(margin, size.height - margin - 11 * cell - scaled(40, s));
    drawCellBlock(picture, blockAt, cell, rng);
    const int textX = blockAt.x + 11 * cell + scaled(50, s);
    cv::putText(
        picture,
        page.isAudio() ? "Point the camera here and listen." : "Point the camera here and watch.",
        {textX, blockAt.y + scaled(70, s)}, cv::FONT_HERSHEY_SIMPLEX, 1.1 * s, kInk,
        std::max(1, scaled(2, s)), cv::LINE_AA);
    cv::putText(picture, page.name, {textX, blockAt.y + 11 * cell - scaled(10, s)},
                cv::FONT_HERSHEY_TRIPLEX, 3.2 * s, hueColour(tint, 200, 120),
                std::max(1, scaled(6, s)), cv::LINE_AA);

    drawDashedBorder(picture, scaled(22, s), std::max(2, scaled(10, s)), rng,
                     hueColour(tint, 170, 150));
    return picture;
}

cv::Mat drawStill(const Page& page, cv::Size size) {
    cv::RNG rng(seedOf(page.name));
    const int tint = rng.uniform(0, 180);
    cv::Mat picture(size, CV_8UC3, kPaper);
    // The shapes fill the whole still, so the title band has to be painted after them.
    drawIllustration(picture, cv::Rect(0, 0, size.width, size.height), rng, tint);
    const double scale = size.height / 270.0;
    cv::rectangle(picture, cv::Rect(0, 0, size.width, static_cast<int>(44 * scale)),
                  hueColour(tint, 170, 150), cv::FILLED);
    drawCentred(picture, page.unit + ": " + page.title, static_cast<int>(31 * scale), 0.8 * scale,
                std::max(1, static_cast<int>(2 * scale)), kPaper);
    return picture;
}

// The caller supplies the seed because a card belongs to no page; the same seed with another title
// keeps the same background.
cv::Mat drawCard(const std::string& title, const std::string& line, unsigned seed, cv::Size size) {
    cv::RNG rng(seed);
    const int tint = rng.uniform(0, 180);
    cv::Mat picture(size, CV_8UC3, kPaper);
    drawIllustration(picture, cv::Rect(0, 0, size.width, size.height), rng, tint);
    const double scale = size.width / 480.0;
    // At 480 by 270 the band covers rows 85 to 185, with the title's baseline at 130 and the
    // line's at 165. An empty line leaves only the title.
    const cv::Rect band(0, size.height / 2 - static_cast<int>(50 * scale), size.width,
                        static_cast<int>(100 * scale));
    cv::rectangle(picture, band, hueColour(tint, 170, 130), cv::FILLED);
    drawCentred(picture, title, band.y + static_cast<int>(45 * scale), 1.1 * scale,
                std::max(1, static_cast<int>(2 * scale)), kPaper);
    drawCentred(picture, line, band.y + static_cast<int>(80 * scale), 0.6 * scale,
                std::max(1, static_cast<int>(1 * scale)), kPaper, cv::FONT_HERSHEY_SIMPLEX);
    return picture;
}

}  // namespace brisklet::demo
