#include "platform/tracking/SharedLayout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace brisklet {

namespace {

// Features of the page's own pyramid (not the steep views or blurred levels, which repeat them).
constexpr int kLastLevelOctave = 13;
constexpr int kSameDescriptor = 40;   // bits: nearer descriptors show the same print
constexpr float kSamePlace = 0.012f;  // of the page's side: the same place, allowing for print
constexpr double kSameAspect = 0.03;  // pages whose width to height differ more do not line up
// A cell is shared when this many of its features are, and they make this share of them.
constexpr int kSharedInCell = 3;
constexpr double kSharedShareInCell = 0.3;

// A page's features by where they lie, in shares of the page, on a grid of kSamePlace cells.
struct PlacedFeatures {
    cv::Size2f size;
    std::vector<cv::Point2f> at;  // in shares of the page
    std::vector<const std::uint8_t*> descriptors;
    int columns = 0;
    std::vector<std::vector<int>> grid;

    explicit PlacedFeatures(const ImageTarget& target)
        : size(target.page.imageSize), columns(static_cast<int>(std::ceil(1 / kSamePlace)) + 1) {
        grid.resize(index(0, columns));  // columns x columns cells
        const Features& f = target.page.features;
        for (std::size_t i = 0; i < f.keypoints.size(); ++i) {
            if (f.keypoints[i].octave > kLastLevelOctave) continue;
            const cv::Point2f p(f.keypoints[i].pt.x / size.width,
                                f.keypoints[i].pt.y / size.height);
            grid[cell(p)].push_back(static_cast<int>(at.size()));
            at.push_back(p);
            descriptors.push_back(f.descriptors.ptr(static_cast<int>(i)));
        }
    }
    std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(columns) +
               static_cast<std::size_t>(x);
    }
    std::size_t cell(cv::Point2f p) const {
        const auto along = [&](float v) {
            return std::clamp(static_cast<int>(v / kSamePlace), 0, columns - 1);
        };
        return index(along(p.x), along(p.y));
    }
    // Whether a feature of nearly that descriptor lies near `p`.
    bool has(cv::Point2f p, const std::uint8_t* descriptor) const {
        const int cx = static_cast<int>(p.x / kSamePlace), cy = static_cast<int>(p.y / kSamePlace);
        for (int y = std::max(cy - 1, 0); y <= std::min(cy + 1, columns - 1); ++y)
            for (int x = std::max(cx - 1, 0); x <= std::min(cx + 1, columns - 1); ++x)
                for (const int i : grid[index(x, y)]) {
                    const cv::Point2f d = at[static_cast<std::size_t>(i)] - p;
                    if (std::abs(d.x) <= kSamePlace && std::abs(d.y) <= kSamePlace &&
                        hammingDistance(descriptors[static_cast<std::size_t>(i)], descriptor) <
                            kSameDescriptor)
                        return true;
                }
        return false;
    }
};

bool lineUp(const PlacedFeatures& a, const PlacedFeatures& b) {
    const double aspectA = a.size.width / a.size.height, aspectB = b.size.width / b.size.height;
    return std::abs(aspectA - aspectB) <= kSameAspect * aspectA;
}

// Per page, which of its placed features another page shows at the same place, and how many
// each other page shows.
struct Sharing {
    std::vector<std::vector<bool>> shared;      // per page, per placed feature
    std::vector<std::vector<LookAlike>> alike;  // per page
};

Sharing findSharing(const std::vector<PlacedFeatures>& pages) {
    Sharing out{std::vector<std::vector<bool>>(pages.size()),
                std::vector<std::vector<LookAlike>>(pages.size())};
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const PlacedFeatures& page = pages[i];
        out.shared[i].assign(page.at.size(), false);
        if (page.at.empty()) continue;
        for (std::size_t j = 0; j < pages.size(); ++j) {
            if (j == i || !lineUp(page, pages[j])) continue;
            int same = 0;
            for (std::size_t f = 0; f < page.at.size(); ++f) {
                if (!pages[j].has(page.at[f], page.descriptors[f])) continue;
                ++same;
                out.shared[i][f] = true;
            }
            const double share = static_cast<double>(same) / static_cast<double>(page.at.size());
            if (share >= kLookAlikeShare) out.alike[i].push_back({j, share});
        }
        std::stable_sort(out.alike[i].begin(), out.alike[i].end(),
                         [](const LookAlike& a, const LookAlike& b) { return a.share > b.share; });
    }
    return out;
}

// Each cell of a page picture, shrunk to kCellSamples a side, zero mean and unit length, so
// that the dot product of two is their correlation; empty where the cell is plain.
constexpr int kCellSamples = 8;
constexpr double kTexturedCell = 6;  // grey levels of spread
constexpr float kSameCell = 0.7f;    // correlation of two pages' pictures in a shared cell

std::vector<std::vector<float>> cellPictures(const ImageTarget& target) {
    std::vector<std::vector<float>> cells(kSharedGrid * kSharedGrid);
    cv::Mat grey = toGrey(decodePicture(target));
    if (grey.empty()) return cells;
    cv::Mat small;
    cv::resize(grey, small, {kSharedGrid * kCellSamples, kSharedGrid * kCellSamples}, 0, 0,
               cv::INTER_AREA);
    small.convertTo(small, CV_32F);
    for (int cy = 0; cy < kSharedGrid; ++cy)
        for (int cx = 0; cx < kSharedGrid; ++cx) {
            const cv::Mat cell =
                small(cv::Rect(cx * kCellSamples, cy * kCellSamples, kCellSamples, kCellSamples));
            cv::Scalar mean, spread;
            cv::meanStdDev(cell, mean, spread);
            if (spread[0] < kTexturedCell) continue;
            std::vector<float>& out = cells[SharedCells::indexOf({cx, cy})];
            const double norm = spread[0] * kCellSamples;
            for (int y = 0; y < kCellSamples; ++y)
                for (int x = 0; x < kCellSamples; ++x)
                    out.push_back(static_cast<float>((cell.at<float>(y, x) - mean[0]) / norm));
        }
    return cells;
}

float correlation(const std::vector<float>& a, const std::vector<float>& b) {
    float sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) sum += a[i] * b[i];
    return sum;
}

Sharing findSharing(const Dataset& dataset) {
    std::vector<PlacedFeatures> pages;
    for (const ImageTarget& target : dataset.targets) pages.emplace_back(target);
    return findSharing(pages);
}

}  // namespace

std::vector<std::vector<LookAlike>> lookAlikePages(const Dataset& dataset) {
    return findSharing(dataset).alike;
}

// Cells where another page's picture looks the same: a layout's lines, bands and borders give
// few features of their own, but would make any page of the book look like the frame there.
std::vector<std::vector<bool>> sharedPictureCells(const Dataset& dataset) {
    std::vector<std::vector<std::vector<float>>> cells;
    for (const ImageTarget& target : dataset.targets) cells.push_back(cellPictures(target));
    std::vector<std::vector<bool>> shared(dataset.targets.size(),
                                          std::vector<bool>(kSharedGrid * kSharedGrid, false));
    for (std::size_t i = 0; i < cells.size(); ++i)
        for (std::size_t j = i + 1; j < cells.size(); ++j) {
            const cv::Size a = dataset.targets[i].page.imageSize,
                           b = dataset.targets[j].page.imageSize;
            const double aspectA = double(a.width) / a.height, aspectB = double(b.width) / b.height;
            if (std::abs(aspectA - aspectB) > kSameAspect * aspectA) continue;
            for (std::size_t c = 0; c < shared[i].size(); ++c) {
                if (cells[i][c].empty() || cells[j][c].empty() ||
                    correlation(cells[i][c], cells[j][c]) < kSameCell)
                    continue;
                shared[i][c] = shared[j][c] = true;
            }
        }
    return shared;
}

void markSharedLayout(Dataset& dataset) {
    const Sharing sharing = findSharing(dataset);
    const std::vector<std::vector<bool>> pictured = sharedPictureCells(dataset);
    for (std::size_t t = 0; t < dataset.targets.size(); ++t) {
        ImageTarget& target = dataset.targets[t];
        const cv::Size page = target.page.imageSize;
        std::array<int, kSharedGrid * kSharedGrid> all{}, shared{};
        std::size_t placed = 0;
        for (const cv::KeyPoint& k : target.page.features.keypoints) {
            if (k.octave > kLastLevelOctave) continue;
            const cv::Point c = SharedCells::cellOf(page, k.pt);
            const std::size_t cell = SharedCells::indexOf(c);
            ++all[cell];
            shared[cell] += sharing.shared[t][placed++];
        }
        target.shared.cells.assign(all.size(), false);
        for (std::size_t c = 0; c < all.size(); ++c)
            target.shared.cells[c] = pictured[t][c] || (shared[c] >= kSharedInCell &&
                                                        shared[c] >= kSharedShareInCell * all[c]);
        if (!target.shared.any()) target.shared.cells.clear();
    }
}

std::size_t distinctFeatureCount(const ImageTarget& target) {
    const auto& keypoints = target.page.features.keypoints;
    return static_cast<std::size_t>(
        std::count_if(keypoints.begin(), keypoints.end(), [&](const cv::KeyPoint& k) {
            return k.octave <= kLastLevelOctave && !target.shared.at(target.page.imageSize, k.pt);
        }));
}

}  // namespace brisklet
