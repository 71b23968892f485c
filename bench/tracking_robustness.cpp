// How well pages are found the way a learner holds the book: real photographs used as pages,
// shown far, tilted, blurred, half covered, close up and in dim light, every frame with sensor
// noise and JPEG. The index holds 200 pages (the photographs and drawn pages), so recall, false
// pages and time per frame are those of a full book. Prints one table with the goals beside it.
//
//   recall   share of trials whose page was found (any placement)
//   trackable the same over the photographs whose trackability brisklet-pack accepts
//   placed   share of trials whose page was found with every corner within 10 px of the truth
//   cornerPx median worst-corner distance of the found pages, frame pixels
//
// Also: a real photographed pair (OpenCV's box sample) against a homography estimated
// carefully from the pair itself, frames without a page, and a still page followed under
// noise (the mean offset and the spread of its corners over the followed frames), and pages
// brought close while followed: found at a comfortable view, then approached over some 36
// frames until shown at 4x their stored picture's size (the rows "brought close 2x / 3x / 4x":
// the page still followed when the approach first reaches that size; "in view": placement
// measured at the frame's corners, since the page's own lie far outside the frame).
//
// Usage: bench_tracking_robustness [PHOTO_FOLDER]   (default: the mate-backgrounds photos)

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <opencv2/calib3d.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>
#include <random>
#include <string>
#include <vector>

#include "platform/tracking/Recogniser.h"

namespace {

using namespace brisklet;
using Clock = std::chrono::steady_clock;

constexpr int kIndexPages = 200;
constexpr int kTrials = 6;  // per photograph and level
constexpr double kPlacedPx = 10;
constexpr double kNoiseSigma = 4;  // grey levels
constexpr int kJpegQuality = 75;
const char* const kDefaultPhotos = "/usr/share/backgrounds/mate/nature";

struct Photo {
    std::string name;
    cv::Mat picture;  // as stored: scaled by pagePicture
};

std::vector<Photo> loadPhotos(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const auto ext = entry.path().extension();
        if (ext == ".jpg" || ext == ".png") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    std::vector<Photo> photos;
    for (const auto& file : files) {
        const cv::Mat picture = cv::imread(file.string(), cv::IMREAD_COLOR);
        if (!picture.empty()) photos.push_back({file.stem().string(), pagePicture(picture)});
    }
    return photos;
}

// The camera: sensor noise, then JPEG, as a phone's frames arrive.
cv::Mat camera(const cv::Mat& bgr, std::mt19937& random) {
    cv::theRNG().state = random();  // cv::randn draws from OpenCV's own generator
    cv::Mat noise(bgr.size(), CV_16SC3);
    cv::randn(noise, 0, kNoiseSigma);
    cv::Mat noisy;
    bgr.convertTo(noisy, CV_16SC3);
    noisy += noise;
    noisy.convertTo(noisy, CV_8UC3);
    std::vector<std::uint8_t> jpeg;
    cv::imencode(".jpg", noisy, jpeg, {cv::IMWRITE_JPEG_QUALITY, kJpegQuality});
    return cv::imdecode(jpeg, cv::IMREAD_COLOR);
}

struct Shot {
    cv::Mat frame;
    Quad corners;
};

enum class Condition { FullView, Distance, Tilt, Blur, Occlusion, CloseUp, Dim };

struct Level {
    Condition condition;
    double value;
    const char* label;
    const char* today;  // recall measured before this benchmark's changes, from the issue
    const char* goal;
};

const std::vector<Level>& levels() {
    static const std::vector<Level> all = {
        {Condition::FullView, 1, "full view", "", ""},
        {Condition::Distance, 3, "distance 3x", "96 %", ">= 98 %"},
        {Condition::Distance, 4, "distance 4x", "69 %", ">= 95 %"},
        {Condition::Distance, 5, "distance 5x", "-", ">= 80 %"},
        {Condition::Tilt, 45, "tilt 45 deg", "97 %", ">= 99 %"},
        {Condition::Tilt, 60, "tilt 60 deg", "44 %", ">= 95 %"},
        {Condition::Tilt, 70, "tilt 70 deg", "-", ">= 80 %"},
        {Condition::Blur, 2, "blur sigma 2", "93 %", ">= 99 %"},
        {Condition::Blur, 3, "blur sigma 3", "29 %", ">= 95 %"},
        {Condition::Blur, 4, "blur sigma 4", "-", ">= 80 %"},
        {Condition::Occlusion, 0.4, "occlusion 40 %", "96 %", ">= 99 %"},
        {Condition::Occlusion, 0.5, "occlusion 50 %", "94 %", ">= 97 %"},
        {Condition::Occlusion, 0.6, "occlusion 60 %", "-", ">= 90 %"},
        {Condition::CloseUp, 1.5, "close-up 1.5x", "~1.5x", "found"},
        {Condition::CloseUp, 2, "close-up 2x", "", "found"},
        {Condition::CloseUp, 3, "close-up 3x", "", "found"},
        {Condition::CloseUp, 4, "close-up 4x", "", "found (<= 4x)"},
        {Condition::Dim, 1, "dim -0.25 / x0.6", "7.3 px", "corner <= 3 px"},
    };
    return all;
}

// Height of the page when it just fills the frame (a little margin around it).
float fullViewHeight(cv::Size page) {
    const float byWidth = 0.95f * kCameraSize.width * page.height / page.width;
    return std::min(0.95f * kCameraSize.height, byWidth);
}

// A comfortable view that each condition then spoils: the page at two thirds of the full
// view, turned a little, off centre a little.
PagePose basePose(cv::Size page, std::mt19937& random) {
    std::uniform_real_distribution<float> shift(-30, 30), turn(-15, 15);
    PagePose pose;
    pose.height = fullViewHeight(page) / 1.5f;
    pose.centre = {320 + shift(random), 240 + shift(random)};
    pose.rotation = turn(random);
    return pose;
}

Shot render(const cv::Mat& desk, const cv::Mat& page, const PagePose& pose) {
    return {renderPage(desk, page, poseHomography(page.size(), pose)),
            poseCorners(page.size(), pose)};
}

// Covers `share` of the page's area with a band of another desk, from a random side.
void occlude(Shot& shot, cv::Size page, const PagePose& pose, double share, unsigned seed,
             std::mt19937& random) {
    const float w = static_cast<float>(page.width), h = static_cast<float>(page.height);
    const float s = static_cast<float>(share);
    std::vector<cv::Point2f> band;
    switch (random() % 4) {
        case 0:
            band = {{0, 0}, {w * s, 0}, {w * s, h}, {0, h}};
            break;
        case 1:
            band = {{w * (1 - s), 0}, {w, 0}, {w, h}, {w * (1 - s), h}};
            break;
        case 2:
            band = {{0, 0}, {w, 0}, {w, h * s}, {0, h * s}};
            break;
        default:
            band = {{0, h * (1 - s)}, {w, h * (1 - s)}, {w, h}, {0, h}};
            break;
    }
    std::vector<cv::Point2f> inFrame;
    cv::perspectiveTransform(band, inFrame, poseHomography(page, pose));
    std::vector<cv::Point> polygon(inFrame.begin(), inFrame.end());
    cv::Mat mask = cv::Mat::zeros(shot.frame.size(), CV_8U);
    cv::fillConvexPoly(mask, polygon, cv::Scalar(255));
    drawBackground(seed).copyTo(shot.frame, mask);
}

Shot makeShot(const Level& level, const cv::Mat& page, const cv::Mat& desk, unsigned seed,
              std::mt19937& random) {
    PagePose pose = basePose(page.size(), random);
    switch (level.condition) {
        case Condition::FullView:
            pose.height = fullViewHeight(page.size());
            pose.centre = {320, 240};
            break;
        case Condition::Distance:
            pose.height = fullViewHeight(page.size()) / static_cast<float>(level.value);
            break;
        case Condition::Tilt:
            pose.tilt = static_cast<float>(random() % 2 ? level.value : -level.value);
            pose.height = fullViewHeight(page.size()) / 1.2f;
            break;
        case Condition::CloseUp: {
            // The page at `value` times its stored picture's size, the frame inside it.
            pose.height = static_cast<float>(level.value * page.rows);
            const float scale = pose.height / static_cast<float>(page.rows);
            const float roomX = std::max(0.0f, (page.cols * scale - kCameraSize.width) / 2);
            const float roomY = std::max(0.0f, (page.rows * scale - kCameraSize.height) / 2);
            std::uniform_real_distribution<float> dx(-roomX, roomX), dy(-roomY, roomY);
            pose.centre = {320 + dx(random), 240 + dy(random)};
            pose.rotation = 0;
            break;
        }
        default:
            break;
    }
    Shot shot = render(desk, page, pose);
    if (level.condition == Condition::Blur)
        cv::GaussianBlur(shot.frame, shot.frame, {}, level.value);
    if (level.condition == Condition::Occlusion)
        occlude(shot, page.size(), pose, level.value, seed + 7000, random);
    if (level.condition == Condition::Dim)
        shot.frame.convertTo(shot.frame, -1, 0.6, 128 - 0.6 * 128 - 0.25 * 255);
    shot.frame = camera(shot.frame, random);
    return shot;
}

// 200 pages: the photographs first, then drawn pages.
std::shared_ptr<Dataset> bookOf(const std::vector<Photo>& photos) {
    auto book = std::make_shared<Dataset>();
    book->name = "robustness";
    for (const Photo& p : photos)
        book->targets.push_back(makeImageTarget(p.name, p.picture, 0.2f).value());
    for (int i = static_cast<int>(photos.size()); i < kIndexPages; ++i)
        book->targets.push_back(
            makeImageTarget("D" + std::to_string(i), drawSamplePage(static_cast<unsigned>(i)), 0.2f)
                .value());
    return book;
}

struct Recognised {
    int target = -1;
    Quad corners{};
    int others = 0;  // further pages reported
};

Recognised recognise(Recogniser& recogniser, const cv::Mat& frame, double& milliseconds,
                     int& frames) {
    recogniser.reset();
    const auto start = Clock::now();
    recogniser.processFrame(frame);
    milliseconds += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    ++frames;
    Recognised out;
    for (std::size_t t = 0; t < recogniser.results().size(); ++t) {
        const TargetResult& r = recogniser.results()[t];
        if (r.status == TargetStatus::NotFound) continue;
        if (out.target < 0) {
            out.target = static_cast<int>(t);
            out.corners = r.corners;
        } else {
            ++out.others;
        }
    }
    return out;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The pair's homography from SIFT matches at full resolution, then refined by ECC on the
// pictures themselves: a slower, independent estimate to measure the recogniser against.
std::optional<cv::Matx33d> groundTruth(const cv::Mat& page, const cv::Mat& scene) {
    auto sift = cv::SIFT::create();
    std::vector<cv::KeyPoint> kp, ks;
    cv::Mat dp, ds;
    sift->detectAndCompute(page, cv::noArray(), kp, dp);
    sift->detectAndCompute(scene, cv::noArray(), ks, ds);
    std::vector<std::vector<cv::DMatch>> knn;
    cv::BFMatcher(cv::NORM_L2).knnMatch(dp, ds, knn, 2);
    std::vector<cv::Point2f> a, b;
    for (const auto& m : knn) {
        if (m.size() == 2 && m[0].distance < 0.7f * m[1].distance) {
            a.push_back(kp[static_cast<std::size_t>(m[0].queryIdx)].pt);
            b.push_back(ks[static_cast<std::size_t>(m[0].trainIdx)].pt);
        }
    }
    if (a.size() < 10) return std::nullopt;
    cv::Mat h = cv::findHomography(a, b, cv::USAC_ACCURATE, 1.5);
    if (h.empty()) return std::nullopt;
    // ECC maps template (scene) coordinates to input (page): work with the inverse.
    cv::Mat warp;
    cv::Mat(h.inv()).convertTo(warp, CV_32F);
    try {
        cv::Mat pageF, sceneF;
        page.convertTo(pageF, CV_32F);
        scene.convertTo(sceneF, CV_32F);
        cv::Mat mask = cv::Mat::zeros(scene.size(), CV_8U);
        std::vector<cv::Point2f> outline;
        const float w = static_cast<float>(page.cols - 1), hh = static_cast<float>(page.rows - 1);
        cv::perspectiveTransform(std::vector<cv::Point2f>{{0, 0}, {w, 0}, {w, hh}, {0, hh}},
                                 outline, h);
        std::vector<cv::Point> polygon(outline.begin(), outline.end());
        cv::fillConvexPoly(mask, polygon, cv::Scalar(255));
        cv::findTransformECC(sceneF, pageF, warp, cv::MOTION_HOMOGRAPHY,
                             {cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 200, 1e-6}, mask, 5);
    } catch (const cv::Exception&) {
        // ECC did not converge: the SIFT estimate stands.
    }
    cv::Mat refined;
    warp.convertTo(refined, CV_64F);
    return cv::Matx33d(cv::Mat(refined.inv()));
}

void printRow(const char* label, const std::string& recall, const std::string& trackable,
              const std::string& placed, const std::string& corner, const char* today,
              const char* goal) {
    std::printf("| %-24s | %9s | %9s | %8s | %9s | %-10s | %-16s |\n", label, recall.c_str(),
                trackable.c_str(), placed.c_str(), corner.c_str(), today, goal);
}

std::string percent(int part, int whole) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f %%", whole ? 100.0 * part / whole : 0.0);
    return text;
}

std::string pixels(double px) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", px);
    return text;
}

// A page brought close: found at a comfortable view, then the camera moves towards a point of
// the page for kApproachFrames frames, the recogniser never reset, until the page is shown at
// 4 times its stored picture's size, the frame inside it. The figures at each mark are those
// of the frame that first reaches it.
constexpr int kApproachFrames = 36;
constexpr std::array<double, 3> kApproachMarks = {2, 3, 4};  // times the stored picture's size

struct Approach {
    struct Mark {
        int found = 0, trackableFound = 0, placed = 0, placedInView = 0;
        std::vector<double> corners, inView;
    };
    std::array<Mark, kApproachMarks.size()> marks;
    int trials = 0, trackableTrials = 0, falsePages = 0, frames = 0;
    double milliseconds = 0;
};

// Worst distance, over the frame's corners, between where the truth and the found pose put the
// page point shown there. Close up, the page's own corners lie hundreds of pixels outside the
// frame, where a hundredth of a degree is pixels; what the learner sees is the part in view.
double inViewError(const cv::Matx33d& found, const cv::Matx33d& truth) {
    const float w = static_cast<float>(kCameraSize.width),
                h = static_cast<float>(kCameraSize.height);
    const std::vector<cv::Point2f> frame = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    std::vector<cv::Point2f> onPage, placed;
    cv::perspectiveTransform(frame, onPage, truth.inv());
    cv::perspectiveTransform(onPage, placed, found);
    double worst = 0;
    for (std::size_t c = 0; c < frame.size(); ++c)
        worst = std::max(worst, static_cast<double>(cv::norm(placed[c] - frame[c])));
    return worst;
}

PagePose approachPose(cv::Size page, const PagePose& start, cv::Point2f towards, double scale) {
    const double startScale = start.height / page.height;
    const double progress = (scale - startScale) / (kApproachMarks.back() - startScale);
    std::vector<cv::Point2f> from;
    cv::perspectiveTransform(std::vector{towards}, from, poseHomography(page, start));
    const cv::Point2f to = {kCameraSize.width / 2.0f, kCameraSize.height / 2.0f};
    const cv::Point2f at = from[0] + (to - from[0]) * static_cast<float>(progress);
    // The page's centre placed so that `towards` lies at `at`.
    const double turn = start.rotation * CV_PI / 180;
    const cv::Point2d offset =
        (cv::Point2d(towards) - cv::Point2d(page.width / 2.0, page.height / 2.0)) * scale;
    PagePose pose = start;
    pose.height = static_cast<float>(scale * page.height);
    pose.centre =
        at - cv::Point2f(static_cast<float>(offset.x * std::cos(turn) - offset.y * std::sin(turn)),
                         static_cast<float>(offset.x * std::sin(turn) + offset.y * std::cos(turn)));
    return pose;
}

Approach bringClose(Recogniser& recogniser, const std::vector<Photo>& photos, const Dataset& book) {
    std::mt19937 random(2025);
    Approach out;
    for (std::size_t p = 0; p < photos.size(); ++p) {
        const cv::Mat& page = photos[p].picture;
        const bool trackable = book.targets[p].trackability >= kLowTrackability;
        for (int t = 0; t < kTrials; ++t) {
            const cv::Mat desk = drawBackground(300 + static_cast<unsigned>(random() % 50));
            const PagePose start = basePose(page.size(), random);
            // A point whose neighbourhood fills the frame at the last mark.
            const float last = static_cast<float>(kApproachMarks.back());
            const float roomX = std::max(0.0f, page.cols - kCameraSize.width / last) / 2;
            const float roomY = std::max(0.0f, page.rows - kCameraSize.height / last) / 2;
            std::uniform_real_distribution<float> dx(-roomX, roomX), dy(-roomY, roomY);
            const cv::Point2f towards(page.cols / 2.0f + dx(random), page.rows / 2.0f + dy(random));
            const double startScale = start.height / page.rows;
            ++out.trials;
            out.trackableTrials += trackable;
            recogniser.reset();
            std::size_t mark = 0;
            for (int f = 0; f <= kApproachFrames; ++f) {
                const double scale =
                    startScale *
                    std::pow(last / startScale, static_cast<double>(f) / kApproachFrames);
                const PagePose pose = approachPose(page.size(), start, towards, scale);
                const Shot shot = render(desk, page, pose);
                const cv::Mat frame = camera(shot.frame, random);
                const auto begin = Clock::now();
                recogniser.processFrame(frame);
                out.milliseconds +=
                    std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
                ++out.frames;
                const auto& results = recogniser.results();
                for (std::size_t r = 0; r < results.size(); ++r)
                    out.falsePages += r != p && results[r].status != TargetStatus::NotFound;
                if (mark == kApproachMarks.size() || scale < kApproachMarks[mark] - 1e-9) continue;
                Approach::Mark& m = out.marks[mark++];
                if (results[p].status == TargetStatus::NotFound) continue;
                ++m.found;
                m.trackableFound += trackable;
                const double error = cornerError(results[p].corners, shot.corners);
                m.corners.push_back(error);
                m.placed += error < kPlacedPx;
                const double inView =
                    inViewError(results[p].homography, poseHomography(page.size(), pose));
                m.inView.push_back(inView);
                m.placedInView += inView < kPlacedPx;
            }
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    cv::setNumThreads(1);
    const std::filesystem::path folder = argc > 1 ? argv[1] : kDefaultPhotos;
    if (!std::filesystem::is_directory(folder)) {
        std::fprintf(stderr, "no photographs in %s (scripts/install-deps installs them)\n",
                     folder.c_str());
        return 1;
    }
    const std::vector<Photo> photos = loadPhotos(folder);
    if (photos.empty() || photos.size() >= kIndexPages) {
        std::fprintf(stderr, "expected a few photographs in %s\n", folder.c_str());
        return 1;
    }
    const auto book = bookOf(photos);
    const cv::Mat boxPage = cv::imread(BRISKLET_SOURCE_DIR "/tests/fixtures/opencv-samples/box.png",
                                       cv::IMREAD_GRAYSCALE);
    const cv::Mat boxScene =
        cv::imread(BRISKLET_SOURCE_DIR "/tests/fixtures/opencv-samples/box_in_scene.png",
                   cv::IMREAD_GRAYSCALE);
    book->targets.back() = makeImageTarget("box", boxPage, 0.1f).value();  // the real pair's page
    Recogniser recogniser;
    recogniser.addDataset(book);

    std::printf(
        "%zu photographs from %s, %d pages in the index, %d trials a photograph and "
        "level, 640x480 frames with noise sigma %.0f and JPEG %d\n\n",
        photos.size(), folder.c_str(), kIndexPages, kTrials, kNoiseSigma, kJpegQuality);
    printRow("condition", "recall", "trackable", "placed", "cornerPx", "as filed", "goal");
    std::printf("|%s|%s|%s|%s|%s|%s|%s|\n", std::string(26, '-').c_str(),
                std::string(11, '-').c_str(), std::string(11, '-').c_str(),
                std::string(10, '-').c_str(), std::string(11, '-').c_str(),
                std::string(12, '-').c_str(), std::string(18, '-').c_str());

    std::mt19937 random(2024);
    double milliseconds = 0;
    int frames = 0, falsePages = 0, pageFrames = 0;
    unsigned seed = 0;
    std::vector<int> foundPerPhoto(photos.size());
    for (const Level& level : levels()) {
        int found = 0, placed = 0, trials = 0, trackableTrials = 0, trackableFound = 0;
        std::vector<double> corners;
        for (std::size_t p = 0; p < photos.size(); ++p) {
            for (int t = 0; t < kTrials; ++t) {
                const cv::Mat desk = drawBackground(100 + seed++ % 50);
                const Shot shot = makeShot(level, photos[p].picture, desk, seed, random);
                const Recognised r = recognise(recogniser, shot.frame, milliseconds, frames);
                const bool trackable = book->targets[p].trackability >= kLowTrackability;
                ++trials;
                trackableTrials += trackable;
                ++pageFrames;
                falsePages += r.others + (r.target >= 0 && r.target != static_cast<int>(p));
                if (r.target != static_cast<int>(p)) continue;
                ++found;
                trackableFound += trackable;
                ++foundPerPhoto[p];
                const double error = cornerError(r.corners, shot.corners);
                corners.push_back(error);
                placed += error < kPlacedPx;
            }
        }
        printRow(level.label, percent(found, trials), percent(trackableFound, trackableTrials),
                 percent(placed, trials), pixels(median(corners)), level.today, level.goal);
    }

    std::printf("\nfound per photograph over all levels (trackability):");
    for (std::size_t p = 0; p < photos.size(); ++p)
        std::printf(" %s %d (%d)", photos[p].name.c_str(), foundPerPhoto[p],
                    book->targets[p].trackability);
    std::printf(" (of %d)\n\n", kTrials * static_cast<int>(levels().size()));

    // The real photographed pair.
    {
        const auto truth = groundTruth(boxPage, boxScene);
        const Recognised r = recognise(recogniser, boxScene, milliseconds, frames);
        const int box = static_cast<int>(book->targets.size()) - 1;
        const bool hit = truth && r.target == box;
        printRow("real pair (box)", hit ? "found" : "missed", "",
                 hit && cornerError(r.corners, projectCorners(boxPage.size(), *truth)) < kPlacedPx
                     ? "placed"
                     : "-",
                 hit ? pixels(cornerError(r.corners, projectCorners(boxPage.size(), *truth))) : "-",
                 "1.0-1.5 px", "exact");
    }

    // Frames without any page of the book: desks, and desks with a foreign page or photograph.
    int emptyFrames = 0, emptyFalse = 0;
    for (int e = 0; e < 96; ++e) {
        cv::Mat desk = drawBackground(static_cast<unsigned>(900 + e));
        if (e % 3 == 1)
            desk = renderPage(desk, drawSamplePage(static_cast<unsigned>(90000 + e)),
                              poseHomography({480, 640}, *namedPose("centre")));
        if (e % 3 == 2) {
            PagePose pose = basePose(photos[0].picture.size(), random);
            const cv::Mat flipped = [&] {
                cv::Mat f;
                cv::flip(photos[static_cast<std::size_t>(e) % photos.size()].picture, f, 1);
                return f;
            }();
            desk = render(desk, flipped, pose).frame;  // a mirrored photograph: like, not same
        }
        const Recognised r = recognise(recogniser, camera(desk, random), milliseconds, frames);
        emptyFalse += (r.target >= 0) + r.others;
        ++emptyFrames;
    }
    char line[160];
    std::snprintf(line, sizeof line, "%d in %d", emptyFalse, emptyFrames);
    printRow("frames without a page", line, "", "", "", "0", "0");
    std::snprintf(line, sizeof line, "%d in %d", falsePages, pageFrames);
    printRow("false pages, page shown", line, "", "", "", "0", "0");
    std::snprintf(line, sizeof line, "%.1f ms", milliseconds / frames);
    printRow("recognition per frame", line, "", "", "", "", "<= 20 ms");

    // A still page followed under noise: corners should neither sit off the truth on average
    // nor wander from frame to frame.
    {
        constexpr int kFollowed = 60;
        const std::size_t shown = static_cast<std::size_t>(
            std::max_element(foundPerPhoto.begin(), foundPerPhoto.end()) - foundPerPhoto.begin());
        const cv::Mat page = photos[shown].picture;
        const cv::Mat desk = drawBackground(77);
        PagePose pose = basePose(page.size(), random);
        const Shot still = render(desk, page, pose);
        std::vector<Quad> seen;
        double followMs = 0;
        int followFrames = 0;
        recogniser.reset();
        for (int f = 0; f < kFollowed; ++f) {
            const cv::Mat frame = camera(still.frame, random);
            const auto start = Clock::now();
            recogniser.processFrame(frame);
            const double ms =
                std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            const TargetResult& r = recogniser.results()[shown];
            if (r.status == TargetStatus::Tracked) {
                followMs += ms;
                ++followFrames;
            }
            if (r.status == TargetStatus::Tracked) seen.push_back(r.corners);
        }
        double offset = 0, spread = 0;
        for (std::size_t c = 0; c < 4; ++c) {
            cv::Point2d mean{};
            for (const Quad& q : seen) mean += cv::Point2d(q[c]);
            if (seen.empty()) break;
            mean /= static_cast<double>(seen.size());
            offset = std::max(offset, cv::norm(mean - cv::Point2d(still.corners[c])));
            double variance = 0;
            for (const Quad& q : seen) {
                const cv::Point2d d = cv::Point2d(q[c]) - mean;
                variance += d.dot(d);
            }
            spread = std::max(spread, std::sqrt(variance / static_cast<double>(seen.size())));
        }
        std::snprintf(line, sizeof line, "%d/%d", static_cast<int>(seen.size()), kFollowed);
        printRow("still page: mean offset", line, "", "", pixels(offset), "up to 2 px",
                 "<= 0.5 px");
        printRow("still page: spread", "", "", "", pixels(spread), "0.016 px", "<= 0.1 px");
        std::snprintf(line, sizeof line, "%.2f ms", followFrames ? followMs / followFrames : 0);
        printRow("following per frame", line, "", "", "", "", "<= 2 ms");
    }

    // Brought close while followed: the page at each mark of the approach.
    {
        const Approach approach = bringClose(recogniser, photos, *book);
        std::printf("\n");
        for (std::size_t m = 0; m < kApproachMarks.size(); ++m) {
            const Approach::Mark& mark = approach.marks[m];
            std::snprintf(line, sizeof line, "brought close %.0fx", kApproachMarks[m]);
            printRow(line, percent(mark.found, approach.trials),
                     percent(mark.trackableFound, approach.trackableTrials),
                     percent(mark.placed, approach.trials), pixels(median(mark.corners)), "",
                     "found up to 4x");
        }
        for (std::size_t m = 0; m < kApproachMarks.size(); ++m) {
            const Approach::Mark& mark = approach.marks[m];
            std::snprintf(line, sizeof line, "  in view at %.0fx", kApproachMarks[m]);
            printRow(line, "", "", percent(mark.placedInView, approach.trials),
                     pixels(median(mark.inView)), "", "");
        }
        std::snprintf(line, sizeof line, "%d in %d", approach.falsePages, approach.frames);
        printRow("false pages, approaching", line, "", "", "", "", "0");
        std::snprintf(line, sizeof line, "%.1f ms",
                      approach.frames ? approach.milliseconds / approach.frames : 0);
        printRow("brought close per frame", line, "", "", "", "", "");
    }
    return 0;
}
