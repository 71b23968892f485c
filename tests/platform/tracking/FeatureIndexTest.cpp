#include <gtest/gtest.h>

#include <numeric>
#include <opencv2/imgproc.hpp>

#include "platform/tracking/FeatureIndex.h"
#include "platform/tracking/Features.h"
#include "platform/tracking/Synthetic.h"

namespace brisklet {
namespace {

cv::Mat randomDescriptors(int rows, cv::RNG& rng) {
    cv::Mat d(rows, kDescriptorBytes, CV_8U);
    if (rows > 0) rng.fill(d, cv::RNG::UNIFORM, 0, 256);
    return d;
}

void flipBits(cv::Mat row, int bits, cv::RNG& rng) {  // `bits` distinct bits
    std::vector<int> order(kDescriptorBytes * 8);
    std::iota(order.begin(), order.end(), 0);
    cv::randShuffle(order, 1.0, &rng);
    for (int i = 0; i < bits; ++i) {
        const int bit = order[static_cast<std::size_t>(i)];
        row.at<std::uint8_t>(0, bit / 8) ^= static_cast<std::uint8_t>(1 << (bit % 8));
    }
}

// A stored descriptor within 15 bits of the query shares at least one whole 16-bit key with
// it, so the index must find it; and what it returns must be the true nearest.
TEST(FeatureIndex, FindsEveryNeighbourWithinFifteenBitsAsBruteForceWould) {
    cv::RNG rng(21);
    const std::vector<cv::Mat> pages = {randomDescriptors(700, rng), randomDescriptors(0, rng),
                                        randomDescriptors(900, rng)};
    FeatureIndex index;
    index.build(pages);
    EXPECT_EQ(index.size(), 1600u);
    cv::Mat queries(300, kDescriptorBytes, CV_8U);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> planted;
    for (int q = 0; q < queries.rows; ++q) {
        const std::uint32_t target = q % 2 ? 2 : 0;
        const auto feature = static_cast<std::uint32_t>(rng.uniform(0, pages[target].rows));
        pages[target].row(static_cast<int>(feature)).copyTo(queries.row(q));
        flipBits(queries.row(q), q % 16, rng);
        planted.emplace_back(target, feature);
    }
    const std::vector<IndexMatch> matches = index.match(queries, {.maxDistance = 256});
    ASSERT_EQ(matches.size(), static_cast<std::size_t>(queries.rows));
    for (const IndexMatch& m : matches) {
        EXPECT_EQ(std::pair(m.target, m.feature), planted[static_cast<std::size_t>(m.query)])
            << m.query;
        EXPECT_EQ(m.distance, m.query % 16);
    }
}

TEST(FeatureIndex, DistanceRatioAndCrowdedKeysLimitMatches) {
    cv::RNG rng(22);
    cv::Mat crowd = randomDescriptors(1, rng);
    cv::Mat page = cv::repeat(crowd, 80, 1);  // one descriptor 80 times: every key crowded
    cv::Mat other = randomDescriptors(50, rng);
    FeatureIndex index;
    index.build(std::vector<cv::Mat>{page, other});

    EXPECT_TRUE(index.match(crowd, {.maxBucket = 64}).empty());
    EXPECT_EQ(index.match(crowd, {.maxBucket = 100}).size(), 1u);

    cv::Mat near = other.row(3).clone();
    flipBits(near, 20, rng);
    EXPECT_TRUE(index.match(near, {.maxDistance = 19}).empty());
    ASSERT_EQ(index.match(near, {.maxDistance = 20}).size(), 1u);
    // A twin two bits from the nearest makes a query ten bits away ambiguous.
    cv::Mat twin = other.row(3).clone();
    flipBits(twin, 2, rng);
    cv::Mat query = other.row(3).clone();
    flipBits(query, 10, rng);
    FeatureIndex twins;
    twins.build(std::vector<cv::Mat>{other, twin});
    EXPECT_TRUE(twins.match(query, {.ratio = 0.8f}).empty());
    EXPECT_EQ(twins.match(query, {.targetMargin = 0}).size(), 1u);  // the two are equally near
    EXPECT_TRUE(FeatureIndex().match(other, {}).empty());
}

// What every page prints alike (a running header) matches each of them equally well and must
// vote for none, or a frame of one page gathers votes, in place, for another. A feature stored
// twice on one page (at two of its levels) is no such tie.
TEST(FeatureIndex, FeaturesAlikeOnTwoPagesVoteForNeither) {
    cv::RNG rng(23);
    const cv::Mat header = randomDescriptors(1, rng);
    cv::Mat first = randomDescriptors(20, rng), second = randomDescriptors(20, rng);
    header.copyTo(first.row(5));
    header.copyTo(second.row(7));
    cv::Mat twice = randomDescriptors(20, rng);
    header.copyTo(twice.row(2));
    header.copyTo(twice.row(9));
    cv::Mat query = header.clone();
    flipBits(query, 6, rng);
    FeatureIndex shared, own;
    shared.build(std::vector<cv::Mat>{first, second});
    own.build(std::vector<cv::Mat>{first.rowRange(0, 5), twice});
    EXPECT_TRUE(shared.match(query, {}).empty());
    EXPECT_EQ(shared.match(query, {.targetMargin = 0}).size(), 1u);
    const std::vector<IndexMatch> found = own.match(query, {});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].target, 1u);
    EXPECT_EQ(found[0].distance, 6);
}

// A page's blurred features answer only the matches that ask for them, found in the same pass
// as the others; and a crowd of them does not make a key crowded for the sharp features that
// share it (a sharp frame's matches stay what they were before any page had blurred features).
TEST(FeatureIndex, BlurredFeaturesAnswerOnlyWhenAskedFor) {
    cv::RNG rng(24);
    const cv::Mat page = randomDescriptors(30, rng), other = randomDescriptors(30, rng);
    FeatureIndex index;
    index.build(std::vector<cv::Mat>{page, other}, std::vector<int>{20});  // rows 20.. blurred
    EXPECT_EQ(index.size(), 60u);
    struct Case {
        const char* what;
        cv::Mat query;
        int sharpMatch;    // page row matched without the blurred features, -1 for none
        int blurredMatch;  // with them
    };
    const auto near = [&](const cv::Mat& rows, int row) {
        cv::Mat q = rows.row(row).clone();
        flipBits(q, 3, rng);
        return q;
    };
    const Case cases[] = {
        {"a sharp feature", near(page, 5), 5, 5},
        {"a blurred feature", near(page, 25), -1, 25},
        {"the last blurred feature", near(page, 29), -1, 29},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<IndexMatch> withBlurred;
        const std::vector<IndexMatch> sharp = index.match(c.query, {}, &withBlurred);
        ASSERT_EQ(sharp.size(), c.sharpMatch < 0 ? 0u : 1u);
        if (c.sharpMatch >= 0) {
            EXPECT_EQ(std::pair(sharp[0].target, sharp[0].feature),
                      std::pair(0u, static_cast<std::uint32_t>(c.sharpMatch)));
        }
        ASSERT_EQ(withBlurred.size(), 1u);
        EXPECT_EQ(std::pair(withBlurred[0].target, withBlurred[0].feature),
                  std::pair(0u, static_cast<std::uint32_t>(c.blurredMatch)));
        EXPECT_EQ(withBlurred[0].distance, 3);
        EXPECT_EQ(index.match(c.query, {}).size(), sharp.size());  // asked for or not, the same
    }
    // The other page has no blurred rows: its last row answers every match.
    std::vector<IndexMatch> withBlurred;
    EXPECT_EQ(index.match(near(other, 29), {}, &withBlurred).size(), 1u);
    EXPECT_EQ(withBlurred.size(), 1u);

    // 40 sharp and 40 blurred copies of one descriptor: each part alone is under the limit.
    const cv::Mat crowd = randomDescriptors(1, rng);
    FeatureIndex crowded;
    crowded.build(std::vector<cv::Mat>{cv::repeat(crowd, 80, 1)}, std::vector<int>{40});
    EXPECT_EQ(crowded.match(crowd, {.maxBucket = 64}, &withBlurred).size(), 1u);
    EXPECT_EQ(withBlurred.size(), 1u);
    EXPECT_TRUE(crowded.match(crowd, {.maxBucket = 39}, &withBlurred).empty());
    EXPECT_TRUE(withBlurred.empty());
}

TEST(RankCandidates, MostVotesFirstAndOnlyThoseWithEnough) {
    std::vector<IndexMatch> matches;
    const std::vector<std::uint32_t> targets = {4, 1, 4, 2, 1, 4, 2, 1, 9};
    for (std::size_t i = 0; i < targets.size(); ++i)
        matches.push_back({static_cast<int>(i), targets[i], 0, 1});
    const std::vector<Candidate> ranked = rankCandidates(matches, 2);
    std::vector<std::pair<std::uint32_t, std::size_t>> seen;
    for (const Candidate& c : ranked) {
        seen.emplace_back(c.target, c.votes.size());
        for (const IndexMatch& m : c.votes) EXPECT_EQ(m.target, c.target);
    }
    EXPECT_EQ(seen, (std::vector<std::pair<std::uint32_t, std::size_t>>{{1, 3}, {4, 3}, {2, 2}}));
}

// A page full of distinct detail scores high; one that is nearly blank, or one small tile
// repeated all over (each feature matches its copies elsewhere), scores below the warning.
TEST(Trackability, DetailedPagesHighPlainAndRepeatedPagesLow) {
    const int detailed = trackabilityOf(drawSamplePage(4));
    cv::Mat plain(640, 480, CV_8UC3, cv::Scalar(200, 210, 220));
    cv::circle(plain, {240, 320}, 60, cv::Scalar(40, 40, 40), -1);
    cv::Mat repeated;
    cv::repeat(drawSamplePage(5)(cv::Rect(100, 100, 60, 60)), 11, 8, repeated);
    EXPECT_GE(detailed, 80);
    EXPECT_LT(trackabilityOf(plain), kLowTrackability);
    EXPECT_LT(trackabilityOf(repeated), kLowTrackability);
    EXPECT_EQ(trackabilityOf(cv::Mat()), 0);
}

}  // namespace
}  // namespace brisklet
