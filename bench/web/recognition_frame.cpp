// Recognition of one 640x480 frame against 200 active pages, afresh each frame (never followed),
// as bench/tracking_recognition.cpp times it: the same pages, poses and desks. Built for the
// desktop (bench_recognition_frame) and for the browser (recognition.js, which
// bench/web/bench.js runs in headless Chromium), so the two figures come from the same code.
// Prints one line: "recognition of N pages: median M ms a frame over F frames (recall R)".

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/tracking/Dataset.h"
#include "platform/tracking/Features.h"
#include "platform/tracking/Recogniser.h"
#include "platform/tracking/Synthetic.h"

namespace {

using namespace brisklet;

constexpr int kPages = 200;
constexpr int kPagesShown = 20;
constexpr int kRounds = 3;  // each frame this many times

}  // namespace

int main() {
    auto dataset = std::make_shared<Dataset>();
    dataset->name = "bench";
    std::vector<cv::Mat> pictures;
    for (int i = 0; i < kPages; ++i) {
        pictures.push_back(pagePicture(drawSamplePage(static_cast<unsigned>(i))));
        dataset->targets.push_back(
            makeImageTarget("P" + std::to_string(i), pictures.back(), 0.21f).value());
    }
    struct Frame {
        cv::Mat picture;
        int page;
    };
    std::vector<Frame> frames;
    for (int s = 0; s < kPagesShown; ++s) {
        const int page = s * kPages / kPagesShown;
        const cv::Mat desk = drawBackground(static_cast<unsigned>(100 + s));
        const cv::Mat& picture = pictures[static_cast<std::size_t>(page)];
        for (std::string_view name : poseNames())
            frames.push_back(
                {renderPage(desk, picture, poseHomography(picture.size(), *namedPose(name))),
                 page});
    }
    Recogniser recogniser;
    recogniser.addDataset(dataset);
    std::vector<double> times;
    int found = 0;
    for (int round = 0; round < kRounds; ++round)
        for (const Frame& frame : frames) {
            recogniser.reset();
            const auto start = std::chrono::steady_clock::now();
            recogniser.processFrame(frame.picture);
            times.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
            const auto& results = recogniser.results();
            found += results[static_cast<std::size_t>(frame.page)].status != TargetStatus::NotFound;
        }
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    std::printf("recognition of %d pages: median %.2f ms a frame over %zu frames (recall %.2f)\n",
                kPages, times[times.size() / 2], times.size(),
                static_cast<double>(found) / static_cast<double>(times.size()));
    return 0;
}
