// Recognition time per 640x480 frame against the number of active pages, for our index and two
// baselines run on the same frames: brute-force ORB matching over all pages' descriptors and
// OpenCV's FLANN LSH index over them. Every method extracts the same frame features and
// confirms pages with the same votes and RANSAC homography, so only the matching differs.
// Each benchmark processes every test frame exactly once and reports, beside the time:
//   recall      share of page frames whose page was found
//   misplaced   of those, how many had an outline corner 10 px or more off
//   cornerPx    mean over found pages of the worst corner's distance from the truth
//   falsePages  pages reported that were not in the frame (over all frames)
// A second group times following a found page that moves a little every frame.

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <opencv2/features2d.hpp>
#include <opencv2/flann.hpp>

#include "platform/tracking/CameraSource.h"
#include "platform/tracking/Recogniser.h"

namespace {

using namespace brisklet;

constexpr int kPagesShownAtMost = 20;  // pages of the dataset shown in test frames
constexpr int kEmptyFrames = 10;       // frames with no page (desks, a foreign page)
constexpr double kCornerTolerance = 10;

struct Frame {
    cv::Mat picture;
    int page = -1;  // target shown, -1 for none
    Quad corners{};
};

struct Workload {
    std::shared_ptr<Dataset> dataset;
    std::vector<Frame> frames;
};

const Workload& workload(int pages) {
    static std::map<int, Workload> made;
    if (auto it = made.find(pages); it != made.end()) return it->second;
    Workload w;
    w.dataset = std::make_shared<Dataset>();
    w.dataset->name = "bench";
    std::vector<cv::Mat> pictures;
    for (int i = 0; i < pages; ++i) {
        pictures.push_back(pagePicture(drawSamplePage(static_cast<unsigned>(i))));
        w.dataset->targets.push_back(
            makeImageTarget("P" + std::to_string(i), pictures.back(), 0.21f).value());
    }
    const int shown = std::min(pages, kPagesShownAtMost);
    for (int s = 0; s < shown; ++s) {
        const int page = s * pages / shown;
        const cv::Mat desk = drawBackground(static_cast<unsigned>(100 + s));
        for (std::string_view name : poseNames()) {
            const PagePose pose = *namedPose(name);
            const cv::Size size = pictures[static_cast<std::size_t>(page)].size();
            w.frames.push_back({renderPage(desk, pictures[static_cast<std::size_t>(page)],
                                           poseHomography(size, pose)),
                                page, poseCorners(size, pose)});
        }
    }
    for (int e = 0; e < kEmptyFrames; ++e) {
        cv::Mat picture = e % 2 == 0 ? drawBackground(static_cast<unsigned>(500 + e))
                                     : renderPage(drawBackground(static_cast<unsigned>(500 + e)),
                                                  drawSamplePage(static_cast<unsigned>(90000 + e)),
                                                  poseHomography({480, 640}, *namedPose("centre")));
        w.frames.push_back({std::move(picture)});
    }
    return made.emplace(pages, std::move(w)).first->second;
}

// What one method reports for one frame: targets found with their outlines.
using Found = std::vector<std::pair<int, Quad>>;

struct Score {
    int pageFrames = 0, hits = 0, misplaced = 0, falsePages = 0;
    double cornerSum = 0;

    void add(const Frame& frame, const Found& found) {
        pageFrames += frame.page >= 0;
        for (const auto& [target, corners] : found) {
            if (target != frame.page) {
                ++falsePages;
                continue;
            }
            ++hits;
            cornerSum += cornerError(corners, frame.corners);
            misplaced += cornerError(corners, frame.corners) >= kCornerTolerance;
        }
    }
    void report(benchmark::State& state) const {
        state.counters["recall"] = pageFrames ? static_cast<double>(hits) / pageFrames : 0;
        state.counters["misplaced"] = misplaced;
        state.counters["falsePages"] = falsePages;
        state.counters["cornerPx"] = hits ? cornerSum / hits : 0;
    }
};

// Matching of the baselines: the nearest stored descriptor of each frame descriptor.
class Baseline {
public:
    // One train picture a page: OpenCV's matchers index a collection's rows in 18 bits, which a
    // book's features put together outgrow.
    Baseline(const Dataset& dataset, cv::Ptr<cv::DescriptorMatcher> matcher)
        : m_matcher(std::move(matcher)) {
        std::vector<cv::Mat> pages;
        for (std::size_t t = 0; t < dataset.targets.size(); ++t) {
            const cv::Mat& rows = dataset.targets[t].page.features.descriptors;
            if (rows.empty()) continue;
            pages.push_back(rows);
            m_target.push_back(static_cast<std::uint32_t>(t));
        }
        m_matcher->add(pages);
        m_matcher->train();
    }

    std::vector<IndexMatch> match(const cv::Mat& query, int maxDistance) const {
        std::vector<cv::DMatch> nearest;
        m_matcher->match(query, nearest);
        std::vector<IndexMatch> out;
        for (const cv::DMatch& m : nearest) {
            if (m.imgIdx < 0 || m.trainIdx < 0 || m.distance > static_cast<float>(maxDistance))
                continue;
            out.push_back({m.queryIdx, m_target[static_cast<std::size_t>(m.imgIdx)],
                           static_cast<std::uint32_t>(m.trainIdx), static_cast<int>(m.distance)});
        }
        return out;
    }

private:
    cv::Ptr<cv::DescriptorMatcher> m_matcher;
    std::vector<std::uint32_t> m_target;  // the page of each train picture
};

Found confirmCandidates(const Dataset& dataset, std::vector<IndexMatch> matches,
                        const Features& features, const RecogniserOptions& options) {
    Found found;
    int tried = 0;
    for (const Candidate& c : rankCandidates(matches, options.minVotes)) {
        if (tried++ == options.candidates) break;
        const PageFeatures& page = dataset.targets[c.target].page;
        if (auto fit = fitVotes(page, c.votes, features, kCameraSize, options)) {
            found.emplace_back(static_cast<int>(c.target),
                               projectCorners(page.imageSize, fit->homography));
            break;
        }
    }
    return found;
}

void runBaseline(benchmark::State& state, cv::Ptr<cv::DescriptorMatcher> matcher) {
    cv::setNumThreads(1);
    const Workload& w = workload(static_cast<int>(state.range(0)));
    const Baseline baseline(*w.dataset, std::move(matcher));
    const RecogniserOptions options;
    const FrameFeatureExtractor extractor(options.frameFeatures);
    Score score;
    std::size_t next = 0;
    for (auto _ : state) {
        const Frame& frame = w.frames[next++ % w.frames.size()];
        const Features features = extractor.extract(toGrey(frame.picture));
        score.add(frame,
                  confirmCandidates(*w.dataset,
                                    baseline.match(features.descriptors, options.query.maxDistance),
                                    features, options));
    }
    score.report(state);
}

void bruteForce(benchmark::State& state) {
    runBaseline(state, cv::BFMatcher::create(cv::NORM_HAMMING));
}

void flannLsh(benchmark::State& state) {
    runBaseline(
        state, cv::makePtr<cv::FlannBasedMatcher>(cv::makePtr<cv::flann::LshIndexParams>(12, 20, 2),
                                                  cv::makePtr<cv::flann::SearchParams>(32)));
}

void recogniser(benchmark::State& state) {
    const Workload& w = workload(static_cast<int>(state.range(0)));
    Recogniser recogniser;
    recogniser.addDataset(w.dataset);
    Score score;
    std::size_t next = 0;
    for (auto _ : state) {
        const Frame& frame = w.frames[next++ % w.frames.size()];
        recogniser.reset();  // every frame recognised afresh, never followed
        recogniser.processFrame(frame.picture);
        Found found;
        for (std::size_t t = 0; t < recogniser.results().size(); ++t) {
            const TargetResult& r = recogniser.results()[t];
            if (r.status != TargetStatus::NotFound)
                found.emplace_back(static_cast<int>(t), r.corners);
        }
        score.add(frame, found);
    }
    score.report(state);
}

// A found page drifting two pixels a frame; every iteration is one followed frame.
void following(benchmark::State& state) {
    const Workload& w = workload(static_cast<int>(state.range(0)));
    Recogniser recogniser;
    recogniser.addDataset(w.dataset);
    SyntheticCamera camera(7);
    camera.showPage(decodePicture(w.dataset->targets[0]), *namedPose("centre"));
    recogniser.processFrame(*camera.newestFrame());
    int step = 0, followed = 0, frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        PagePose pose = *namedPose("centre");
        pose.centre.x += static_cast<float>(2 * (step % 20) - 20);
        ++step;
        camera.setPose(pose);
        const cv::Mat frame = *camera.newestFrame();
        state.ResumeTiming();
        recogniser.processFrame(frame);
        followed += recogniser.results()[0].status == TargetStatus::Tracked;
        ++frames;
    }
    state.counters["followed"] = frames ? static_cast<double>(followed) / frames : 0;
}

int frameCount(int pages) { return static_cast<int>(workload(pages).frames.size()); }

void pageCounts(benchmark::internal::Benchmark* b) {
    for (int pages : {1, 10, 50, 200}) b->Arg(pages)->Iterations(frameCount(pages));
}

}  // namespace

BENCHMARK(recogniser)->Apply(pageCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(flannLsh)->Apply(pageCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(bruteForce)->Apply(pageCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(following)->Arg(1)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
