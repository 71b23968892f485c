#include "brisklet-pack/LookAlike.h"

#include <algorithm>
#include <cmath>

namespace brisklet::pack {

namespace {

// Only the page pyramid's straight views count (octaves 0 to 13, docs/dataset.md): the steep
// views and blurred levels repeat the same corners.
constexpr int kStraightLevels = 14;
constexpr double kSamePlace = 0.015;  // of the page's width and height
constexpr int kSameFeature = 50;      // bits: descriptors this close are taken for each other
constexpr int kCells = static_cast<int>(1 / kSamePlace) + 1;

std::size_t cellIndex(int x, int y) {
    return static_cast<std::size_t>(y) * kCells + static_cast<std::size_t>(x);
}

struct Placed {
    std::size_t index;  // into the page's keypoints
    int cellX, cellY;
};

// A page's straight features by grid cell of kSamePlace, for finding those near a place.
struct PageGrid {
    const ImageTarget* target = nullptr;
    std::vector<Placed> placed;
    std::vector<std::vector<std::size_t>> cells;  // indices into placed

    explicit PageGrid(const ImageTarget& t) : target(&t), cells(kCells * kCells) {
        const auto& keypoints = t.page.features.keypoints;
        const cv::Size size = t.page.imageSize;
        for (std::size_t i = 0; i < keypoints.size(); ++i) {
            if (keypoints[i].octave >= kStraightLevels || size.empty()) continue;
            const int x = std::clamp(static_cast<int>(keypoints[i].pt.x / size.width / kSamePlace),
                                     0, kCells - 1);
            const int y = std::clamp(static_cast<int>(keypoints[i].pt.y / size.height / kSamePlace),
                                     0, kCells - 1);
            cells[cellIndex(x, y)].push_back(placed.size());
            placed.push_back({i, x, y});
        }
    }

    const std::uint8_t* descriptor(std::size_t index) const {
        return target->page.features.descriptors.ptr(static_cast<int>(index));
    }
    cv::Point2f place(std::size_t index) const {
        const cv::Point2f p = target->page.features.keypoints[index].pt;
        return {p.x / static_cast<float>(target->page.imageSize.width),
                p.y / static_cast<float>(target->page.imageSize.height)};
    }

    // Whether this page has a feature like `other`'s `index` at the same place.
    bool has(const PageGrid& other, const Placed& feature) const {
        const cv::Point2f at = other.place(feature.index);
        for (int y = std::max(feature.cellY - 1, 0); y <= std::min(feature.cellY + 1, kCells - 1);
             ++y) {
            for (int x = std::max(feature.cellX - 1, 0);
                 x <= std::min(feature.cellX + 1, kCells - 1); ++x) {
                for (const std::size_t mine : cells[cellIndex(x, y)]) {
                    const cv::Point2f d = place(placed[mine].index) - at;
                    if (std::abs(d.x) <= kSamePlace && std::abs(d.y) <= kSamePlace &&
                        hammingDistance(descriptor(placed[mine].index),
                                        other.descriptor(feature.index)) < kSameFeature)
                        return true;
                }
            }
        }
        return false;
    }
};

}  // namespace

PageLikeness findLookAlikePages(const Dataset& dataset) {
    std::vector<PageGrid> grids;
    for (const ImageTarget& target : dataset.targets) grids.emplace_back(target);
    PageLikeness likeness;
    likeness.shared.resize(grids.size());
    std::vector<std::vector<bool>> isShared(grids.size());
    for (std::size_t i = 0; i < grids.size(); ++i) isShared[i].resize(grids[i].placed.size());

    // The share of a's features that b has at the same place, marking them.
    const auto shareOf = [&](std::size_t a, std::size_t b) {
        if (grids[a].placed.empty()) return 0.0;
        std::size_t found = 0;
        for (std::size_t f = 0; f < grids[a].placed.size(); ++f) {
            if (!grids[b].has(grids[a], grids[a].placed[f])) continue;
            ++found;
            isShared[a][f] = true;
        }
        return static_cast<double>(found) / static_cast<double>(grids[a].placed.size());
    };
    for (std::size_t a = 0; a < grids.size(); ++a) {
        for (std::size_t b = a + 1; b < grids.size(); ++b) {
            const double ab = shareOf(a, b), ba = shareOf(b, a);
            likeness.pairs.push_back(ab >= ba ? LookAlike{a, b, ab} : LookAlike{b, a, ba});
        }
    }
    std::stable_sort(likeness.pairs.begin(), likeness.pairs.end(),
                     [](const LookAlike& x, const LookAlike& y) { return x.share > y.share; });
    for (std::size_t i = 0; i < grids.size(); ++i)
        for (std::size_t f = 0; f < grids[i].placed.size(); ++f)
            if (isShared[i][f]) likeness.shared[i].push_back(grids[i].placed[f].index);
    return likeness;
}

}  // namespace brisklet::pack
