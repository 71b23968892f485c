#include "platform/tracking/FeatureIndex.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "platform/tracking/Features.h"

namespace brisklet {

namespace {

constexpr std::uint32_t kBuckets = 1u << 16;

// Most of a frame's matching time is spent counting bits. Builds for any x86-64 lack the
// processor's popcount instruction, so the matcher is also compiled for processors that have
// it, and the loader picks the one this processor runs (GCC; clang builds, the fuzz ones among
// them, keep the one matcher).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && \
    !defined(__SANITIZE_ADDRESS__)
#define BRISKLET_POPCOUNT_CLONES __attribute__((target_clones("popcnt", "default")))
#else
#define BRISKLET_POPCOUNT_CLONES
#endif

using Words = std::array<std::uint64_t, 4>;

template <typename To = Words>
To packDescriptor(const std::uint8_t* row) {
    To words;
    std::memcpy(words.data(), row, kDescriptorBytes);
    return words;
}

std::uint32_t keyOf(const std::array<std::uint64_t, 4>& d, int table) {
    return static_cast<std::uint32_t>(d[table / 4] >> (16 * (table % 4))) & 0xffffu;
}

inline int hamming(const std::array<std::uint64_t, 4>& a, const std::array<std::uint64_t, 4>& b) {
    return std::popcount(a[0] ^ b[0]) + std::popcount(a[1] ^ b[1]) + std::popcount(a[2] ^ b[2]) +
           std::popcount(a[3] ^ b[3]);
}

inline void prefetch(const void* at) { __builtin_prefetch(at); }

// Nearest and second nearest stored feature seen so far for one query, and the nearest on
// any other target. A stored feature can come up in several tables; it is never its own second
// best.
struct Nearest {
    std::uint32_t id = std::numeric_limits<std::uint32_t>::max();
    std::uint32_t target = std::numeric_limits<std::uint32_t>::max();
    int best = std::numeric_limits<int>::max();
    int second = std::numeric_limits<int>::max();
    int otherTarget = std::numeric_limits<int>::max();

    void offer(std::uint32_t candidate, std::uint32_t candidateTarget, int distance) {
        if (candidate == id) return;
        if (distance < best) {
            second = best;
            if (candidateTarget != target) otherTarget = best;
            best = distance;
            id = candidate;
            target = candidateTarget;
        } else {
            second = std::min(second, distance);
            if (candidateTarget != target) otherTarget = std::min(otherTarget, distance);
        }
    }
};

}  // namespace

void FeatureIndex::build(std::span<const cv::Mat> descriptorsPerTarget,
                         std::span<const int> blurredFrom) {
    m_descriptors.clear();
    m_target.clear();
    m_feature.clear();
    std::vector<bool> blurredOnly;
    for (std::size_t t = 0; t < descriptorsPerTarget.size(); ++t) {
        const cv::Mat& rows = descriptorsPerTarget[t];
        CV_Assert(rows.empty() || (rows.type() == CV_8U && rows.cols == kDescriptorBytes));
        const int sharpRows = t < blurredFrom.size() ? blurredFrom[t] : rows.rows;
        for (int r = 0; r < rows.rows; ++r) {
            m_descriptors.push_back(packDescriptor<Descriptor>(rows.ptr<std::uint8_t>(r)));
            m_target.push_back(static_cast<std::uint32_t>(t));
            m_feature.push_back(static_cast<std::uint32_t>(r));
            blurredOnly.push_back(r >= sharpRows);
        }
    }
    const auto count = static_cast<std::uint32_t>(m_descriptors.size());
    for (int t = 0; t < kTables; ++t) {
        // Counting sort of the stored ids by their key in this table, within a bucket those
        // for every query first.
        Table& table = m_tables[t];
        std::vector<std::uint32_t> sharp(kBuckets, 0);
        table.buckets.assign(kBuckets + 1, {0, 0});
        for (std::uint32_t id = 0; id < count; ++id) {
            const std::uint32_t key = keyOf(m_descriptors[id], t);
            ++table.buckets[key + 1].start;
            sharp[key] += !blurredOnly[id];
        }
        for (std::uint32_t b = 0; b < kBuckets; ++b)
            table.buckets[b + 1].start += table.buckets[b].start;
        std::vector<std::uint32_t> fillSharp(kBuckets), fillBlurred(kBuckets);
        for (std::uint32_t b = 0; b < kBuckets; ++b) {
            table.buckets[b].blurred = table.buckets[b].start + sharp[b];
            fillSharp[b] = table.buckets[b].start;
            fillBlurred[b] = table.buckets[b].blurred;
        }
        table.ids.resize(count);
        for (std::uint32_t id = 0; id < count; ++id) {
            const std::uint32_t key = keyOf(m_descriptors[id], t);
            table.ids[(blurredOnly[id] ? fillBlurred : fillSharp)[key]++] = id;
        }
    }
}

BRISKLET_POPCOUNT_CLONES std::vector<IndexMatch> FeatureIndex::match(
    const cv::Mat& queries, const IndexQuery& how, std::vector<IndexMatch>* withBlurred) const {
    std::vector<IndexMatch> matches;
    if (withBlurred) withBlurred->clear();
    if (m_descriptors.empty() || queries.empty()) return matches;
    CV_Assert(queries.type() == CV_8U && queries.cols == kDescriptorBytes);
    // Matching waits on memory: a query's buckets, the ids they list and the descriptors those
    // name lie anywhere in the tables' megabytes. So each is fetched ahead, a stage a query
    // (buckets three queries on, their ids two, their descriptors the next), and the loads
    // overlap with the comparing instead of waiting in turn.
    constexpr int kStages = 3;
    const auto fetchAhead = [&](int q, int stage) {
        if (q < 0 || q >= queries.rows) return;
        const auto query = packDescriptor(queries.ptr<std::uint8_t>(q));
        for (int t = 0; t < kTables; ++t) {
            const Table& table = m_tables[t];
            const Bucket* bucket = &table.buckets[keyOf(query, t)];
            if (stage == 0) {
                prefetch(bucket);
            } else if (stage == 1) {
                prefetch(table.ids.data() + bucket->start);
            } else {
                const auto part = [&](std::uint32_t from, std::uint32_t to) {
                    if (to - from > how.maxBucket) return;
                    for (std::uint32_t i = from; i < to; ++i)
                        prefetch(&m_descriptors[table.ids[i]]);
                };
                part(bucket->start, bucket->blurred);
                if (withBlurred) part(bucket->blurred, bucket[1].start);
            }
        }
    };
    for (int q = -kStages; q < queries.rows; ++q) {
        for (int stage = 0; stage < kStages; ++stage) fetchAhead(q + kStages - stage, stage);
        if (q < 0) continue;
        const auto query = packDescriptor(queries.ptr<std::uint8_t>(q));
        Nearest nearest, nearestOfAll;
        auto scanPart = [&](const Table& table, std::uint32_t from, std::uint32_t to,
                            bool blurredPart) {
            if (to - from > how.maxBucket) return;
            for (std::uint32_t i = from; i < to; ++i) {
                const std::uint32_t id = table.ids[i];
                const int distance = hamming(query, m_descriptors[id]);
                if (!blurredPart) nearest.offer(id, m_target[id], distance);
                if (withBlurred) nearestOfAll.offer(id, m_target[id], distance);
            }
        };
        auto scan = [&](const Table& table, std::uint32_t key) {
            const Bucket& bucket = table.buckets[key];
            scanPart(table, bucket.start, bucket.blurred, false);
            if (withBlurred) scanPart(table, bucket.blurred, (&bucket)[1].start, true);
        };
        for (int t = 0; t < kTables; ++t) {
            const std::uint32_t key = keyOf(query, t);
            scan(m_tables[t], key);
            if (how.probeRadius < 1) continue;
            for (int bit = 0; bit < 16; ++bit) scan(m_tables[t], key ^ (1u << bit));
        }
        const auto keep = [&](const Nearest& n, std::vector<IndexMatch>& out) {
            if (n.best > how.maxDistance) return;
            if (how.ratio < 1.0f && n.second != std::numeric_limits<int>::max() &&
                n.best >= how.ratio * static_cast<float>(n.second))
                return;
            if (n.otherTarget - n.best < how.targetMargin) return;
            out.push_back({q, m_target[n.id], m_feature[n.id], n.best});
        };
        keep(nearest, matches);
        if (withBlurred) keep(nearestOfAll, *withBlurred);
    }
    return matches;
}

std::vector<Candidate> rankCandidates(std::vector<IndexMatch>& matches, int minVotes) {
    std::stable_sort(matches.begin(), matches.end(),
                     [](const IndexMatch& a, const IndexMatch& b) { return a.target < b.target; });
    std::vector<Candidate> candidates;
    const std::span<const IndexMatch> all(matches);
    for (std::size_t b = 0, e = 0; b < all.size(); b = e) {
        while (e < all.size() && all[e].target == all[b].target) ++e;
        if (static_cast<int>(e - b) >= minVotes)
            candidates.push_back({all[b].target, all.subspan(b, e - b)});
    }
    std::stable_sort(
        candidates.begin(), candidates.end(),
        [](const Candidate& a, const Candidate& b) { return a.votes.size() > b.votes.size(); });
    return candidates;
}

}  // namespace brisklet
