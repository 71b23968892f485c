#include "platform/render/Icons.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <opencv2/imgproc.hpp>
#include <string>

namespace brisklet {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr int kArcSteps = 24;
constexpr float kStroke = 0.08f;

class Shape {
public:
    Shape& triangle(Vec2 a, Vec2 b, Vec2 c) {
        m_points.insert(m_points.end(), {a, b, c});
        return *this;
    }
    Shape& quad(Vec2 a, Vec2 b, Vec2 c, Vec2 d) { return triangle(a, b, c).triangle(a, c, d); }
    Shape& box(Vec2 min, Vec2 max) { return quad(min, {max.x, min.y}, max, {min.x, max.y}); }
    Shape& line(Vec2 a, Vec2 b, float width = kStroke) {
        Vec2 d = b - a;
        float length = std::hypot(d.x, d.y);
        if (length <= 0) return *this;
        Vec2 n = Vec2{-d.y, d.x} * (width / 2 / length);
        return quad(a + n, b + n, b - n, a - n);
    }
    Shape& polyline(std::initializer_list<Vec2> points, float width = kStroke) {
        for (auto it = points.begin(); it + 1 != points.end(); ++it) {
            line(*it, *(it + 1), width);
            disc(*(it + 1), width / 2);  // round joins
        }
        return *this;
    }
    // A band between two radii, from angle `from` to `to` (radians, counter-clockwise).
    Shape& arc(Vec2 centre, float radius, float from, float to, float width = kStroke) {
        float inner = radius - width / 2, outer = radius + width / 2;
        for (int i = 0; i < kArcSteps; ++i) {
            float a0 = from + (to - from) * i / kArcSteps,
                  a1 = from + (to - from) * (i + 1) / kArcSteps;
            quad(centre + dir(a0) * inner, centre + dir(a0) * outer, centre + dir(a1) * outer,
                 centre + dir(a1) * inner);
        }
        return *this;
    }
    Shape& ring(Vec2 centre, float radius, float width = kStroke) {
        return arc(centre, radius, 0, 2 * kPi, width);
    }
    Shape& disc(Vec2 centre, float radius) {
        for (int i = 0; i < kArcSteps; ++i)
            triangle(centre, centre + dir(2 * kPi * i / kArcSteps) * radius,
                     centre + dir(2 * kPi * (i + 1) / kArcSteps) * radius);
        return *this;
    }
    Triangles done() { return std::move(m_points); }

private:
    static Vec2 dir(float angle) { return {std::cos(angle), std::sin(angle)}; }
    Triangles m_points;
};

Shape lockBody() { return std::move(Shape().box({0.2f, 0.1f}, {0.8f, 0.55f})); }

std::map<std::string, Triangles, std::less<>> makeIcons() {
    std::map<std::string, Triangles, std::less<>> icons;
    icons["play"] = Shape().triangle({0.25f, 0.15f}, {0.85f, 0.5f}, {0.25f, 0.85f}).done();
    icons["pause"] =
        Shape().box({0.22f, 0.15f}, {0.42f, 0.85f}).box({0.58f, 0.15f}, {0.78f, 0.85f}).done();
    icons["lock"] = lockBody()
                        .arc({0.5f, 0.7f}, 0.18f, 0, kPi)
                        .line({0.32f, 0.55f}, {0.32f, 0.7f})
                        .line({0.68f, 0.55f}, {0.68f, 0.7f})
                        .done();
    icons["unlock"] = lockBody()
                          .arc({0.5f, 0.8f}, 0.18f, 0, kPi)
                          .line({0.32f, 0.68f}, {0.32f, 0.8f})
                          .line({0.68f, 0.55f}, {0.68f, 0.8f})
                          .done();
    icons["cloud"] = Shape()
                         .disc({0.33f, 0.42f}, 0.16f)
                         .disc({0.55f, 0.55f}, 0.22f)
                         .disc({0.74f, 0.42f}, 0.15f)
                         .box({0.33f, 0.26f}, {0.74f, 0.45f})
                         .done();
    icons["map"] = Shape()
                       .disc({0.5f, 0.64f}, 0.24f)
                       .triangle({0.29f, 0.53f}, {0.71f, 0.53f}, {0.5f, 0.08f})
                       .done();
    icons["help"] = Shape()
                        .ring({0.5f, 0.5f}, 0.42f)
                        .arc({0.5f, 0.62f}, 0.13f, -kPi / 3, kPi)
                        .polyline({{0.565f, 0.507f}, {0.5f, 0.46f}, {0.5f, 0.38f}})
                        .disc({0.5f, 0.25f}, 0.055f)
                        .done();
    icons["camera"] =
        Shape()
            .polyline({{0.1f, 0.2f}, {0.9f, 0.2f}, {0.9f, 0.72f}, {0.1f, 0.72f}, {0.1f, 0.2f}})
            .box({0.32f, 0.72f}, {0.58f, 0.82f})
            .ring({0.5f, 0.46f}, 0.15f)
            .done();
    icons["back"] = Shape().polyline({{0.65f, 0.15f}, {0.3f, 0.5f}, {0.65f, 0.85f}}, 0.12f).done();
    icons["close"] = Shape()
                         .line({0.2f, 0.2f}, {0.8f, 0.8f}, 0.12f)
                         .line({0.2f, 0.8f}, {0.8f, 0.2f}, 0.12f)
                         .done();
    icons["tick"] = Shape().polyline({{0.15f, 0.5f}, {0.4f, 0.25f}, {0.85f, 0.75f}}, 0.12f).done();
    icons["download"] = Shape()
                            .line({0.5f, 0.88f}, {0.5f, 0.4f}, 0.12f)
                            .triangle({0.24f, 0.46f}, {0.76f, 0.46f}, {0.5f, 0.2f})
                            .box({0.15f, 0.05f}, {0.85f, 0.13f})
                            .done();
    icons["delete"] = Shape()
                          .box({0.15f, 0.76f}, {0.85f, 0.84f})
                          .box({0.4f, 0.84f}, {0.6f, 0.92f})
                          .quad({0.25f, 0.08f}, {0.75f, 0.08f}, {0.8f, 0.7f}, {0.2f, 0.7f})
                          .done();
    icons["audio"] = Shape()
                         .box({0.1f, 0.38f}, {0.28f, 0.62f})
                         .quad({0.28f, 0.38f}, {0.5f, 0.18f}, {0.5f, 0.82f}, {0.28f, 0.62f})
                         .arc({0.5f, 0.5f}, 0.2f, -kPi / 4, kPi / 4, 0.07f)
                         .arc({0.5f, 0.5f}, 0.34f, -kPi / 4, kPi / 4, 0.07f)
                         .done();
    return icons;
}

}  // namespace

const Triangles* builtInIcon(std::string_view name) {
    static const auto icons = makeIcons();
    auto it = icons.find(name);
    return it == icons.end() ? nullptr : &it->second;
}

TexturePtr iconPicture(std::string_view icon, int size, Color ink, Color paper) {
    auto bytes = [](Color c) { return cv::Scalar(c.r * 255, c.g * 255, c.b * 255, c.a * 255); };
    cv::Mat rgba(size, size, CV_8UC4, bytes(paper));
    if (const Triangles* shape = builtInIcon(icon))
        for (std::size_t i = 0; i + 2 < shape->size(); i += 3) {
            std::array<cv::Point, 3> corners;
            for (std::size_t k = 0; k < 3; ++k) {
                Vec2 p = (*shape)[i + k];  // y up; rows run top to bottom
                corners[k] = {cvRound(p.x * size), cvRound((1 - p.y) * size)};
            }
            cv::fillConvexPoly(rgba, corners.data(), 3, bytes(ink), cv::LINE_AA);
        }
    auto picture = std::make_shared<Texture>(size, size, std::string(icon));
    std::copy(rgba.datastart, rgba.dataend, picture->rgba.begin());
    picture->touch();
    return picture;
}

}  // namespace brisklet
