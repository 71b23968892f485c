#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "platform/tracking/SharedLayout.h"
#include "platform/tracking/Synthetic.h"

namespace brisklet {
namespace {

constexpr int kBanner = 120;  // rows of the page the running header fills, of 640

// Drawn page `seed` under the same running header, as the pages of one book print it.
cv::Mat bookPage(unsigned seed) {
    cv::Mat page = drawSamplePage(seed);
    drawSamplePage(900)(cv::Rect(0, 0, page.cols, kBanner))
        .copyTo(page(cv::Rect(0, 0, page.cols, kBanner)));
    return page;
}

Dataset datasetOf(const std::vector<std::pair<std::string, cv::Mat>>& pages) {
    Dataset dataset{"book", {}};
    for (const auto& [name, picture] : pages)
        dataset.targets.push_back(makeImageTarget(name, picture, 0.21f).value());
    return dataset;
}

// Shares of a page's cells that are shared: those of its header rows, and those of the rest.
std::pair<double, double> sharedShares(const ImageTarget& target) {
    const int headerRows = kBanner * kSharedGrid / 640;
    int header = 0, rest = 0;
    for (int y = 0; y < kSharedGrid; ++y)
        for (int x = 0; x < kSharedGrid; ++x) {
            const bool shared = !target.shared.cells.empty() &&
                                target.shared.cells[static_cast<std::size_t>(y * kSharedGrid + x)];
            (y < headerRows ? header : rest) += shared;
        }
    return {static_cast<double>(header) / (headerRows * kSharedGrid),
            static_cast<double>(rest) / ((kSharedGrid - headerRows) * kSharedGrid)};
}

// The header three pages print at the same place is found and kept as theirs; the rest of each
// page, and a page that prints no header, are their own.
TEST(SharedLayout, WhatPagesPrintAtTheSamePlaceIsShared) {
    Dataset book = datasetOf(
        {{"A", bookPage(1)}, {"B", bookPage(2)}, {"C", bookPage(3)}, {"Plain", drawSamplePage(4)}});
    markSharedLayout(book);
    for (std::size_t t = 0; t < 3; ++t) {
        SCOPED_TRACE(book.targets[t].name);
        const auto [header, rest] = sharedShares(book.targets[t]);
        EXPECT_GT(header, 0.6);
        EXPECT_LT(rest, 0.1);
        EXPECT_GT(distinctFeatureCount(book.targets[t]), kMinDistinctFeatures);
    }
    EXPECT_LT(sharedShares(book.targets[3]).first + sharedShares(book.targets[3]).second, 0.1);

    const std::vector<std::vector<LookAlike>> alike = lookAlikePages(book);
    ASSERT_EQ(alike.size(), 4u);
    for (std::size_t t = 0; t < 3; ++t) {
        SCOPED_TRACE(book.targets[t].name);
        ASSERT_EQ(alike[t].size(), 2u);
        for (const LookAlike& other : alike[t]) {
            EXPECT_NE(other.page, t);
            EXPECT_LT(other.page, 3u);
            EXPECT_GT(other.share, 0.05);
            EXPECT_LT(other.share, 0.5);
        }
    }
    EXPECT_TRUE(alike[3].empty());
}

// A page that is another page but for a small patch is told apart from it by little: most of
// its features are printed alike at the same place.
TEST(SharedLayout, APageThatDiffersFromAnotherOnlyInAPatchHasLittleOfItsOwn) {
    cv::Mat copy = bookPage(1);
    drawSamplePage(7)(cv::Rect(100, 300, 120, 120)).copyTo(copy(cv::Rect(100, 300, 120, 120)));
    Dataset book = datasetOf({{"A", bookPage(1)}, {"A2", copy}, {"B", bookPage(2)}});
    markSharedLayout(book);
    const std::vector<std::vector<LookAlike>> alike = lookAlikePages(book);
    ASSERT_FALSE(alike[1].empty());
    EXPECT_EQ(alike[1].front().page, 0u);
    EXPECT_GT(alike[1].front().share, 0.6);
    EXPECT_LT(distinctFeatureCount(book.targets[1]), kMinDistinctFeatures);
    EXPECT_GT(distinctFeatureCount(book.targets[2]), kMinDistinctFeatures);
}

// One page shares with nobody; pages of another shape do not line up with it.
TEST(SharedLayout, AlonePagesAndPagesOfAnotherShapeShareNothing) {
    Dataset alone = datasetOf({{"A", bookPage(1)}});
    markSharedLayout(alone);
    EXPECT_TRUE(alone.targets[0].shared.cells.empty());
    EXPECT_TRUE(lookAlikePages(alone)[0].empty());

    cv::Mat wide;
    cv::resize(bookPage(2), wide, {640, 360});
    Dataset shapes = datasetOf({{"A", bookPage(1)}, {"Wide", wide}});
    EXPECT_TRUE(lookAlikePages(shapes)[0].empty());
}

}  // namespace
}  // namespace brisklet
