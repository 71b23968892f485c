/*
 * Films a page picture as it slides over a desk, is held, tilted and taken away, and records where
 * its corners are in each frame. planFilm works out the corners in a model 480 high and scales
 * them to the frame. writeFilm checks the options, renders the plan frame by frame into an
 * uncompressed video and writes the same plan to a JSON sidecar, so the two agree. The random
 * values come from generators seeded by the options, so a seed repeats its movement.
 */
#include "Film.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <numbers>
#include <opencv2/imgproc.hpp>

namespace brisklet::demo {

namespace {

using nlohmann::json;

// The poses are worked out in the synthetic camera's pixels: a frame 480 high.
constexpr double kModelHeight = 480;
constexpr float kHeldHeight = 330;
constexpr float kMaxTilt = 45;
constexpr float kSwing = 12;  // degrees the page is turned while it slides in or out
// Even at 30 frames the shortest stage, the last 0.07 of the film, still gets two of them: frames
// 28 and 29.
constexpr int kMinFrames = 30;

// The film's course, each stage until its share of the whole.
struct Stage {
    FilmPhase phase;
    double until;
};
// The until values must rise and end at 1.0, since a stage begins where the one before it ends:
// Held runs from 0.23 to 0.55, or 2.3 to 5.5 seconds of a ten-second film. Desk stands here twice,
// so poseAt tells the two apart by address.
constexpr std::array<Stage, 6> kStages = {{{FilmPhase::Desk, 0.08},
                                           {FilmPhase::Entering, 0.23},
                                           {FilmPhase::Held, 0.55},
                                           {FilmPhase::Tilted, 0.80},
                                           {FilmPhase::Leaving, 0.93},
                                           {FilmPhase::Desk, 1.0}}};

// Indexed by the numeric value of FilmPhase, so the order must follow that enumeration; kViewNames
// does the same for PageView.
constexpr std::array<const char*, 5> kPhaseNames = {"desk", "entering", "held", "tilted",
                                                    "leaving"};
constexpr std::array<const char*, 3> kViewNames = {"none", "part", "whole"};

// The hand's tremor: each quantity a sum of slow waves of seeded frequency and phase, in -1..1.
class Shake {
public:
    enum Channel { X, Y, Rotation, Tilt, Height, kChannels };

    // The waves are drawn channel by channel, so reordering the channels or changing kWaves gives
    // another tremor for the same seed.
    explicit Shake(cv::RNG& rng) {
        for (auto& channel : m_waves)
            for (Wave& wave : channel)
                wave = {rng.uniform(0.6, 2.8), rng.uniform(0.0, 2 * std::numbers::pi)};
    }
    float at(Channel channel, double seconds) const {
        double sum = 0;
        for (const Wave& wave : m_waves[channel])
            sum += std::sin(2 * std::numbers::pi * wave.hertz * seconds + wave.phase);
        return static_cast<float>(sum / kWaves);
    }

private:
    static constexpr int kWaves = 3;
    struct Wave {
        double hertz = 1, phase = 0;
    };
    std::array<std::array<Wave, kWaves>, kChannels> m_waves;
};

// Halfway through, easeIn has covered a quarter of the way and easeOut three quarters: one starts
// slowly, the other ends slowly.
double easeIn(double u) { return u * u; }
double easeOut(double u) { return 1 - (1 - u) * (1 - u); }

// Where `share` of the way through the film falls: its stage and how far into it (0..1).
struct Moment {
    const Stage* stage;
    double u;
};
Moment momentAt(double share) {
    // The search leaves out the last stage and returns it when no earlier one matches. A share of
    // 0.39 falls in Held, and u is (0.39 - 0.23) / 0.32 = 0.5; a share of exactly 0.08 already
    // belongs to Entering.
    const auto stage = std::find_if(kStages.begin(), kStages.end() - 1,
                                    [&](const Stage& s) { return share < s.until; });
    const double from = stage == kStages.begin() ? 0 : std::prev(stage)->until;
    return {&*stage, (share - from) / (stage->until - from)};
}

// The page's pose at `moment`, `seconds` into the film, coming in from `side` (+1 the right,
// -1 the left) and leaving by the other one.
PagePose poseAt(Moment moment, double seconds, float side, cv::Size2f model, cv::Size page,
                const Shake& shake) {
    const Stage* stage = moment.stage;
    const double u = moment.u;
    // The centre's distance from the middle at which the turned, shaken page is wholly out.
    const float halfDiagonal =
        kHeldHeight / 2 * std::hypot(static_cast<float>(page.width) / page.height, 1.0f);
    // The half diagonal allows for rotation, the factor and the 6 for the shake. For a 3:4 page in
    // a model 640 wide it is 206.25, which puts the centre 320 + 257.8 + 6, about 584, from the
    // middle.
    const float away = model.width / 2 + halfDiagonal * 1.25f + 6;
    PagePose pose{{model.width / 2, model.height / 2}, kHeldHeight, 0, 0};
    switch (stage->phase) {
        case FilmPhase::Desk:
            // The first Desk stage waits on the side the page comes from, the last on the side it
            // left by. Returning here skips the shake, so the page stays put out of sight.
            pose.centre.x += (stage == kStages.data() ? side : -side) * away;
            return pose;
        case FilmPhase::Entering:
            // The offset falls to 0 at u = 1, so the page meets Held without a jump; at u = 0.5 a
            // quarter of the distance and 3 of the 12 degrees remain.
            pose.centre.x += side * away * static_cast<float>(1 - easeOut(u));
            pose.rotation = side * kSwing * static_cast<float>(1 - easeOut(u));
            break;
        case FilmPhase::Held:
            break;
        case FilmPhase::Tilted:
            // The squared sine is 0 with no slope at both ends, so the tilt grows and fades
            // smoothly; it is 22.5 at u = 0.25 and peaks at 45 halfway.
            pose.tilt = kMaxTilt * static_cast<float>(std::pow(std::sin(std::numbers::pi * u), 2));
            pose.rotation = -side * 8 * static_cast<float>(std::sin(std::numbers::pi * u));
            break;
        case FilmPhase::Leaving:
            pose.centre.x -= side * away * static_cast<float>(easeIn(u));
            pose.rotation = side * kSwing * static_cast<float>(easeIn(u));
            break;
    }
    pose.centre += cv::Point2f(3 * shake.at(Shake::X, seconds), 3 * shake.at(Shake::Y, seconds));
    pose.rotation += 1.2f * shake.at(Shake::Rotation, seconds);
    pose.tilt += 2 * shake.at(Shake::Tilt, seconds);
    pose.height *= 1 + 0.015f * shake.at(Shake::Height, seconds);
    return pose;
}

// How much of the quad the frame shows.
std::pair<double, PageView> viewOf(const Quad& corners, cv::Size frame) {
    const std::vector<cv::Point2f> quad(corners.begin(), corners.end());
    const float w = static_cast<float>(frame.width), h = static_cast<float>(frame.height);
    const std::vector<cv::Point2f> box = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    std::vector<cv::Point2f> inside;
    const double area = cv::contourArea(quad);
    const double shown = area > 0 ? cv::intersectConvexConvex(quad, box, inside) / area : 0;
    // Whole is decided by the corners, not by the ratio, which rounding could leave just under 1.
    // The frame is convex, so four corners inside it, edges included, mean that the entire quad is
    // inside.
    const bool whole = std::all_of(quad.begin(), quad.end(), [&](const cv::Point2f& p) {
        return p.x >= 0 && p.y >= 0 && p.x <= w && p.y <= h;
    });
    if (whole) return {1.0, PageView::Whole};
    return {std::clamp(shown, 0.0, 1.0), shown > 0 ? PageView::Part : PageView::None};
}

double rounded(double value, double factor) { return std::round(value * factor) / factor; }

json frameJson(const FilmFrame& frame, int index, int fps) {
    json corners = json::array();
    for (const cv::Point2f& p : frame.corners)
        corners.push_back({rounded(p.x, 10), rounded(p.y, 10)});
    return {{"frame", index},
            {"time", rounded(static_cast<double>(index) / fps, 1000)},
            {"phase", kPhaseNames[static_cast<std::size_t>(frame.phase)]},
            {"view", kViewNames[static_cast<std::size_t>(frame.view)]},
            {"visible", rounded(frame.visible, 1000)},
            {"corners", corners}};
}

// The sidecar: what the film is, then one frame a line.
std::string sidecarText(const std::vector<FilmFrame>& plan, const FilmOptions& options,
                        cv::Size page, const std::string& film) {
    const json about = {{"film", film},
                        {"width", options.size.width},
                        {"height", options.size.height},
                        {"fps", options.fps},
                        {"seed", options.seed},
                        {"frameCount", plan.size()},
                        {"page", {{"width", page.width}, {"height", page.height}}}};
    std::string text = about.dump();
    // The closing brace is taken off so that the frames can be appended to the same object; the
    // return below puts it back.
    text.pop_back();
    text += ", \"frames\": [\n";
    for (std::size_t i = 0; i < plan.size(); ++i)
        text += (i ? ",\n" : "") + frameJson(plan[i], static_cast<int>(i), options.fps).dump();
    return text + "\n]}\n";
}

class Y4mWriter {
public:
    Y4mWriter(const std::string& path, const FilmOptions& options)
        : m_out(path, std::ios::binary | std::ios::trunc) {
        m_out << "YUV4MPEG2 W" << options.size.width << " H" << options.size.height << " F"
              << options.fps << ":1 Ip A1:1 C420jpeg\n";
    }
    void write(const cv::Mat& bgr) {
        // The picture must have the size given in the header, with even sides, since the U and V
        // planes are halved both ways. At one byte per element, 640 x 480 comes to 460800 bytes
        // after the marker.
        cv::cvtColor(bgr, m_yuv, cv::COLOR_BGR2YUV_I420);  // planar Y, then U, then V
        m_out << "FRAME\n";
        m_out.write(reinterpret_cast<const char*>(m_yuv.data),
                    static_cast<std::streamsize>(m_yuv.total()));
    }
    bool good() const { return m_out.good(); }
    bool finish() { return static_cast<bool>(m_out.flush()); }

private:
    std::ofstream m_out;
    cv::Mat m_yuv;
};

// The page picture brought near the size it is shown at, so that the warp samples no finer
// detail than a camera's lens would pass.
cv::Mat pageNearSize(const cv::Mat& page, const FilmOptions& options) {
    const double height = 1.25 * kHeldHeight * options.size.height / kModelHeight;
    if (page.rows <= height) return page;
    cv::Mat smaller;
    cv::resize(page, smaller, {}, height / page.rows, height / page.rows, cv::INTER_AREA);
    return smaller;
}

cv::Matx33d homographyTo(cv::Size page, const Quad& corners) {
    const float w = static_cast<float>(page.width), h = static_cast<float>(page.height);
    // Corners are paired by index, clockwise from the top left, so the quad must come in that
    // order.
    const Quad pageCorners = {{{0, 0}, {w, 0}, {w, h}, {0, h}}};
    return cv::getPerspectiveTransform(pageCorners.data(), corners.data());
}

Result<> checkFilmOptions(const FilmOptions& o) {
    if (o.size.width < 32 || o.size.height < 32 || o.size.width > 4096 || o.size.height > 4096 ||
        o.size.width % 2 || o.size.height % 2)
        return Error{"the film's width and height must be even, from 32 to 4096"};
    if (o.fps < 1 || o.fps > 120) return Error{"the film's frame rate must be from 1 to 120"};
    // Written as !(<= 600) so that a NaN is refused too, before it reaches lround. 2 seconds at 15
    // frames a second give exactly 30 and pass; 1 second at 29 does not.
    if (!(o.seconds <= 600) || std::lround(o.seconds * o.fps) < kMinFrames)
        return Error{"the film must have at least " + std::to_string(kMinFrames) +
                     " frames and last at most 600 seconds"};
    return {};
}

}  // namespace

std::vector<FilmFrame> planFilm(cv::Size page, const FilmOptions& options) {
    cv::RNG rng(0xf11a0000u + options.seed);
    // The upper bound is exclusive, so this draws 0 or 1. It comes before the shake on the same
    // generator, and swapping the two would change the film of a seed.
    const float side = rng.uniform(0, 2) ? 1.0f : -1.0f;
    const Shake shake(rng);
    // A 1280 x 720 film has a scale of 1.5 and a model about 853 wide; the corners are multiplied
    // by the same scale below.
    const double scale = options.size.height / kModelHeight;
    const cv::Size2f model(static_cast<float>(options.size.width / scale),
                           static_cast<float>(kModelHeight));
    const long count = std::lround(options.seconds * options.fps);
    std::vector<FilmFrame> plan;
    for (long i = 0; i < count; ++i) {
        const double seconds = static_cast<double>(i) / options.fps;
        const double share = static_cast<double>(i) / static_cast<double>(count);
        const Moment moment = momentAt(share);
        const PagePose pose = poseAt(moment, seconds, side, model, page, shake);
        FilmFrame frame;
        frame.phase = moment.stage->phase;
        frame.corners = poseCorners(page, pose);
        for (cv::Point2f& corner : frame.corners) corner *= static_cast<float>(scale);
        std::tie(frame.visible, frame.view) = viewOf(frame.corners, options.size);
        plan.push_back(frame);
    }
    return plan;
}

Result<> writeFilm(const cv::Mat& page, const FilmOptions& options, const std::string& film,
                   const std::string& sidecar) {
    TRY_VOID(checkFilmOptions(options));
    if (page.empty()) return Error{"no page picture to film"};
    const std::vector<FilmFrame> plan = planFilm(page.size(), options);
    const cv::Mat shown = pageNearSize(page, options);
    const cv::Mat desk = drawBackground(options.seed, options.size);
    cv::RNG noise(0x5e750000u + options.seed);
    // Signed, since the grain is centred on 0 and has to darken as well as brighten; the sum is
    // cut to 0..255 as it goes back to 8 bits.
    cv::Mat grain(options.size, CV_16SC3);
    // The corners are the full page's; the picture warped is the smaller one.
    const cv::Matx33d toFullPage =
        cv::Matx33d::diag({static_cast<double>(page.cols) / shown.cols,
                           static_cast<double>(page.rows) / shown.rows, 1});
    Y4mWriter writer(film, options);
    if (!writer.good()) return Error{"cannot write " + film};
    for (const FilmFrame& frame : plan) {
        // Read from the right: a pixel of the smaller picture goes to its place on the full page,
        // then into the frame. Without the first step a reduced page would fill just part of the
        // quad.
        const cv::Matx33d homography = homographyTo(page.size(), frame.corners) * toFullPage;
        cv::Mat picture = renderPage(desk, shown, homography);
        // A camera's soft lens and sensor grain.
        cv::GaussianBlur(picture, picture, {3, 3}, 0.6);
        noise.fill(grain, cv::RNG::NORMAL, 0, 2);
        cv::add(picture, grain, picture, cv::noArray(), CV_8UC3);
        writer.write(picture);
    }
    if (!writer.finish()) return Error{"cannot write " + film};
    std::ofstream out(sidecar, std::ios::binary | std::ios::trunc);
    out << sidecarText(plan, options, page.size(), std::filesystem::path(film).filename());
    if (!out.flush()) return Error{"cannot write " + sidecar};
    return {};
}

}  // namespace brisklet::demo
