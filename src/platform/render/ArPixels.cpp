#include "platform/render/ArPixels.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <opencv2/core.hpp>
#include <opencv2/core/hal/intrin.hpp>
#include <opencv2/imgproc.hpp>
#include <optional>
#include <utility>
#include <vector>

namespace brisklet {

namespace {

static_assert(std::endian::native == std::endian::little, "pixels are read as 32-bit words");

std::uint32_t wordAt(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// R, G, B, A bytes to B, G, R, A: the red and blue bytes trade places.
std::uint32_t toScreen(std::uint32_t rgba) {
    return (rgba & 0xFF00FF00u) | ((rgba >> 16) & 0xFFu) | ((rgba & 0xFFu) << 16);
}

std::uint32_t screenWord(const cv::Scalar& bgra) {
    auto byte = [&](int i) { return std::uint32_t(cv::saturate_cast<std::uint8_t>(bgra[i])); };
    return byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
}

// A texel over a screen pixel, blended by its alpha (the pixel keeps its own).
void blend(std::uint32_t texel, std::uint32_t& pixel) {
    const std::uint32_t alpha = texel >> 24;
    std::uint32_t out = pixel;
    for (int shift = 0; shift < 24; shift += 8) {
        const std::uint32_t in = (texel >> shift) & 0xFF, under = (out >> shift) & 0xFF;
        const std::uint32_t mixed = (in * alpha + under * (255 - alpha) + 127) / 255;
        out = (out & ~(0xFFu << shift)) | mixed << shift;
    }
    pixel = out;
}

using Quad = std::array<cv::Point2d, 4>;

// The least and greatest x of the convex quadrangle between the heights y0 and y1, if it
// reaches there.
std::optional<std::pair<double, double>> spanOf(const Quad& quad, double y0, double y1) {
    double lo = INFINITY, hi = -INFINITY;
    auto take = [&](double x) {
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    };
    for (std::size_t i = 0; i < quad.size(); ++i) {
        const cv::Point2d a = quad[i], b = quad[(i + 1) % quad.size()];
        if (a.y >= y0 && a.y <= y1) take(a.x);
        for (double y : {y0, y1})
            if ((a.y - y) * (b.y - y) < 0) take(a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y));
    }
    if (!(lo <= hi)) return std::nullopt;
    return std::pair{lo, hi};
}

}  // namespace

Alpha toScreenOrder(const cv::Mat& rgba, cv::Mat& bgra) {
    using namespace cv;
    CV_Assert(rgba.type() == CV_8UC4);
    bgra.create(rgba.size(), CV_8UC4);
    const v_uint32x4 keep = v_setall_u32(0xFF00FF00u), low = v_setall_u32(0xFFu);
    v_uint32x4 all = v_setall_u32(0xFFFFFFFFu);
    std::uint32_t rest = 0xFFFFFFFFu;
    for (int y = 0; y < rgba.rows; ++y) {
        const auto* in = rgba.ptr<std::uint32_t>(y);
        auto* out = bgra.ptr<std::uint32_t>(y);
        int x = 0;
        for (; x + 4 <= rgba.cols; x += 4) {
            const v_uint32x4 texels = v_load(in + x);
            v_store(out + x, (texels & keep) | ((texels >> 16) & low) | ((texels & low) << 16));
            all &= texels;
        }
        for (; x < rgba.cols; ++x) {
            out[x] = toScreen(in[x]);
            rest &= in[x];
        }
    }
    std::uint32_t lanes[4];
    v_store(lanes, all);
    for (std::uint32_t lane : lanes) rest &= lane;
    return rest >> 24 == 0xFF ? Alpha::Opaque : Alpha::Blend;
}

void scaleOnto(const cv::Mat& rgba, cv::Rect part, cv::Size size, cv::Point origin,
               const cv::Scalar& empty, const std::vector<cv::Range>& covered, cv::Mat& screen) {
    const std::uint32_t blank = screenWord(empty);
    if (part.empty() || size.empty()) {
        screen.setTo(empty);
        return;
    }
    // The screen's columns that the scaled picture covers, and the texel column of each, as
    // cv::resize picks them (floor of the position over the scale, in doubles).
    const double fromX = 1. / (double(size.width) / part.width);
    const double fromY = 1. / (double(size.height) / part.height);
    const int x0 = std::clamp(-origin.x, 0, screen.cols);
    const int x1 = std::clamp(size.width - origin.x, x0, screen.cols);
    std::vector<int> columns(static_cast<std::size_t>(x1 - x0));
    for (int x = x0; x < x1; ++x)
        columns[x - x0] = (part.x + std::min(cvFloor((x + origin.x) * fromX), part.width - 1)) * 4;
    int previous = -1;   // the texel row of the screen row above
    bool whole = false;  // whether the row above was drawn in full
    for (int y = 0; y < screen.rows; ++y) {
        auto* out = screen.ptr<std::uint32_t>(y);
        const int at = y + origin.y;
        const int row = at >= 0 && at < size.height
                            ? part.y + std::min(cvFloor(at * fromY), part.height - 1)
                            : -1;
        const cv::Range skip = covered.empty() ? cv::Range(0, 0) : covered[y];
        // Gives `columnsOf` the row's columns outside its covered part, as from and past-end.
        auto draw = [&](auto&& columnsOf) {
            columnsOf(0, std::min(skip.start, screen.cols));
            columnsOf(std::max(skip.end, 0), screen.cols);
        };
        if (y > 0 && row == previous && whole) {  // a texel row taller than a pixel: the row above
            const std::uint32_t* above = screen.ptr<std::uint32_t>(y - 1);
            if (skip.empty())
                std::memcpy(out, above, screen.cols * sizeof *out);
            else
                draw([&](int from, int to) {
                    std::copy(above + from, above + std::max(from, to), out + from);
                });
            whole = skip.empty();
            continue;
        }
        previous = row;
        whole = skip.empty();
        if (row < 0) {
            draw([&](int from, int to) { std::fill(out + from, out + std::max(from, to), blank); });
            continue;
        }
        const std::uint8_t* in = rgba.ptr<std::uint8_t>(row);
        draw([&](int from, int to) {
            for (int x = from; x < to; ++x)
                out[x] = x < x0 || x >= x1 ? blank : toScreen(wordAt(in + columns[x - x0]));
        });
    }
}

std::array<cv::Point2f, 4> fittedOnPage(const std::array<cv::Point2f, 4>& page, float pageAspect,
                                        float pictureAspect) {
    if (!(pageAspect > 0) || !(pictureAspect > 0)) return page;
    // The picture's share of the page's width and height, in the page's own unit square.
    const float wide = std::min(1.0f, pictureAspect / pageAspect);
    const float high = std::min(1.0f, pageAspect / pictureAspect);
    const float left = (1 - wide) / 2, top = (1 - high) / 2;
    const std::array<cv::Point2f, 4> unit{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
    const std::vector<cv::Point2f> inside{
        {left, top}, {left + wide, top}, {left + wide, top + high}, {left, top + high}};
    std::vector<cv::Point2f> fitted;
    cv::perspectiveTransform(inside, fitted, cv::getPerspectiveTransform(unit.data(), page.data()));
    return {fitted[0], fitted[1], fitted[2], fitted[3]};
}

void coverRows(const std::array<cv::Point2f, 4>& corners, std::vector<cv::Range>& rows) {
    Quad quad;
    for (std::size_t i = 0; i < quad.size(); ++i) quad[i] = corners[i];
    const int last = static_cast<int>(rows.size()) - 1;
    for (int y = 0; y <= last; ++y) {
        const auto span = spanOf(quad, y + 0.5, y + 0.5);
        if (!span) continue;
        // Centres a pixel inside both edges: from x + 0.5 >= left + 1 to x + 0.5 <= right - 1.
        const cv::Range inside(int(std::ceil(span->first + 0.5)),
                               int(std::floor(span->second - 1.5)) + 1);
        if (inside.size() > rows[y].size()) rows[y] = inside;
    }
}

namespace {

// The texels that the pixels of one block of a row take, as warpPerspective chooses them: its
// sums start at the block's left column and run in doubles. Most pixels are settled in floats,
// four at a time: a float position farther from the middle between two texels than the floats'
// error takes the texel the doubles take. The others take the sums in doubles.
class BlockTexels {
public:
    // Columns from .. to - 1 of the block that starts at `column`, on `row`.
    BlockTexels(const cv::Matx33d& m, cv::Size picture, int column, int row, int from, int to)
        : m_x(m(0, 0) * column + m(0, 1) * row + m(0, 2)),
          m_y(m(1, 0) * column + m(1, 1) * row + m(1, 2)),
          m_w(m(2, 0) * column + m(2, 1) * row + m(2, 2)),
          m_dx(m(0, 0)),
          m_dy(m(1, 0)),
          m_dw(m(2, 0)),
          m_floats{cv::v_setall_f32(float(m_x)),  cv::v_setall_f32(float(m_y)),
                   cv::v_setall_f32(float(m_w)),  cv::v_setall_f32(float(m_dx)),
                   cv::v_setall_f32(float(m_dy)), cv::v_setall_f32(float(m_dw))} {
        // The floats' error bound over the columns, each operation off by one unit in 2^24.
        constexpr double u = 1.0 / (1 << 24);
        const double reach = std::max(std::abs(from), std::abs(to));
        const double a = std::max(std::fabs(m_x) + std::fabs(m_dx) * reach,
                                  std::fabs(m_y) + std::fabs(m_dy) * reach);
        const double b = std::fabs(m_w) + std::fabs(m_dw) * reach;
        const double first = m_w + m_dw * from, last = m_w + m_dw * (to - 1);
        const double low = std::min(std::fabs(first), std::fabs(last)) - 3 * u * b;
        // Near the horizon, or texel indices beyond the floats' whole numbers: doubles only.
        if (first * last <= 0 || !(low > 0) || picture.area() > (1 << 24)) return;
        const double error = 3 * u * a / low + 3 * u * a * b / (low * low) + 2.1 * u * a / low;
        m_limit = cv::v_setall_f32(float(0.5 - 2 * error));
        m_inFloats = 0.5 - 2 * error > 0.25;
    }

    // The texels of the columns i .. i + n - 1 of a picture `size` large, as indices of the
    // picture's texels row by row (-1: off the picture), into `texels`, which holds n rounded
    // up to 4.
    void texels(int i, int n, cv::Size size, int* texels) const {
        using namespace cv;
        const Floats& f = m_floats;
        const v_float32x4 width = v_setall_f32(float(size.width));
        const v_float32x4 height = v_setall_f32(float(size.height)), zero = v_setzero_f32();
        const v_int32x4 off = v_setall_s32(-1);
        v_float32x4 at(float(i), float(i + 1), float(i + 2), float(i + 3));
        for (int k = 0; k < n; k += 4, at += v_setall_f32(4)) {
            if (!m_inFloats) {
                for (int lane = 0; lane < 4; ++lane) texels[k + lane] = exactly(i + k + lane, size);
                continue;
            }
            const v_float32x4 inverse = v_setall_f32(1) / (f.w + f.dw * at);
            const v_float32x4 fx = (f.x + f.dx * at) * inverse, fy = (f.y + f.dy * at) * inverse;
            const v_float32x4 tx = v_cvt_f32(v_round(fx)), ty = v_cvt_f32(v_round(fy));
            // Also false for a position beyond the integers, which the doubles clamp.
            const v_float32x4 settled = (v_abs(fx - tx) < m_limit) & (v_abs(fy - ty) < m_limit);
            // Whole numbers below 2^24, so the index is exact in floats too.
            const v_float32x4 inside = (tx >= zero) & (tx < width) & (ty >= zero) & (ty < height);
            v_store(texels + k,
                    v_select(v_reinterpret_as_s32(inside), v_round(ty * width + tx), off));
            if (const int mask = v_signmask(settled); mask != 0xF)
                for (int lane = 0; lane < 4; ++lane)
                    if (!(mask >> lane & 1)) texels[k + lane] = exactly(i + k + lane, size);
        }
    }

private:
    struct Floats {
        cv::v_float32x4 x, y, w, dx, dy, dw;
    };

    // Column i's texel in doubles, as warpPerspective sums them.
    int exactly(int i, cv::Size size) const {
        double w = m_w + m_dw * i;
        w = w != 0 ? 1. / w : 0;
        const double fx =
            std::max(double(INT_MIN), std::min(double(INT_MAX), (m_x + m_dx * i) * w));
        const double fy =
            std::max(double(INT_MIN), std::min(double(INT_MAX), (m_y + m_dy * i) * w));
        const int x = cv::saturate_cast<short>(cvRound(fx));
        const int y = cv::saturate_cast<short>(cvRound(fy));
        return x >= 0 && x < size.width && y >= 0 && y < size.height ? y * size.width + x : -1;
    }

    double m_x, m_y, m_w;  // the sums at the block's left column
    double m_dx, m_dy, m_dw;
    Floats m_floats;
    cv::v_float32x4 m_limit;
    bool m_inFloats = false;
};

}  // namespace

void warpOnto(const cv::Mat& bgra, Alpha alpha, const cv::Matx33d& toArea, cv::Mat& area) {
    if (bgra.empty() || area.empty()) return;
    CV_Assert(bgra.type() == CV_8UC4 && bgra.isContinuous() && area.type() == CV_8UC4);
    cv::Matx33d m;  // area pixels to texels, inverted as warpPerspective inverts it
    cv::invert(toArea, m, cv::DECOMP_LU);
    // The quadrangle the texels' outer edges make in the area.
    const double w = bgra.cols - 0.5, h = bgra.rows - 0.5;
    Quad quad;
    const std::array<cv::Point2d, 4> edges{{{-0.5, -0.5}, {w, -0.5}, {w, h}, {-0.5, h}}};
    for (std::size_t i = 0; i < quad.size(); ++i) {
        const cv::Vec3d p = toArea * cv::Vec3d(edges[i].x, edges[i].y, 1);
        quad[i] = {p[0] / p[2], p[1] / p[2]};
    }
    constexpr int kBlockArea = 1024;  // warpPerspective's blocks: 16 rows high at most
    const int blockWidth = std::min(kBlockArea / std::min(16, area.rows), area.cols);
    const auto* source = reinterpret_cast<const std::uint32_t*>(bgra.data);
    auto rows = [&](const cv::Range& range) {
        std::vector<int> texels(blockWidth + 3);
        for (int y = range.start; y < range.end; ++y) {
            // A pixel takes a texel only if its centre lies in the quadrangle; a pixel of margin
            // each side leaves the exact choice to the sums.
            const auto span = spanOf(quad, y - 0.5, y + 0.5);
            if (!span) continue;
            const int first = std::max(0, int(std::floor(span->first)) - 1);
            const int end = std::min(area.cols, int(std::ceil(span->second)) + 2);
            auto* out = area.ptr<std::uint32_t>(y);
            for (int block = first - first % blockWidth; block < end; block += blockWidth) {
                const int from = std::max(first, block) - block;
                const int to = std::min(end, block + blockWidth) - block;
                BlockTexels(m, bgra.size(), block, y, from, to + 3)
                    .texels(from, to - from, bgra.size(), texels.data());
                std::uint32_t* pixel = out + block;
                if (alpha == Alpha::Opaque) {
                    for (int i = from; i < to; ++i)
                        if (const int t = texels[i - from]; t >= 0) pixel[i] = source[t];
                } else {
                    for (int i = from; i < to; ++i)
                        if (const int t = texels[i - from]; t >= 0) blend(source[t], pixel[i]);
                }
            }
        }
    };
    cv::parallel_for_(cv::Range(0, area.rows), rows);
}

}  // namespace brisklet
