#pragma once
// One index over the ORB descriptors of every active page: for each frame feature it finds the
// nearest stored feature without comparing against all of them. Multi-index hashing: every
// 256-bit descriptor is cut into 16 keys of 16 bits, and one table per key position lists the
// stored features by key. Two descriptors a few bits apart most often share at least one whole
// key, so only the features that share a key with the query (or, when probing, differ from it
// in one bit of a key) are compared in full. Built once per change of the active pages.

#include <array>
#include <cstdint>
#include <opencv2/core.hpp>
#include <span>
#include <vector>

namespace brisklet {

struct IndexMatch {
    int query;              // row of the query descriptor
    std::uint32_t target;   // which page (position in the list given to build)
    std::uint32_t feature;  // row of that page's descriptor
    int distance;           // Hamming distance in bits
};

struct IndexQuery {
    int maxDistance = 64;  // farther candidates are no match
    float ratio = 1.0f;    // best must be below ratio * second best (1 keeps every best)
    int probeRadius = 0;   // 0: same key only; 1: also keys one bit away (more found, slower)
    // Keys shared by more stored features than this say little about which page is in view
    // (the same letter of the same font is on every page) and are passed over, like stop
    // words in a text index.
    std::uint32_t maxBucket = 64;
    // A feature printed alike on several pages (a running header, a line every page repeats)
    // is as near to each of them: unless the nearest is this many bits nearer than any
    // feature of another target, the query votes for none.
    int targetMargin = 1;
};

// The targets that gathered at least minVotes matches, most first (ties in target order), each
// with its matches. Sorts `matches` by target; the spans point into it.
struct Candidate {
    std::uint32_t target;
    std::span<const IndexMatch> votes;
};
std::vector<Candidate> rankCandidates(std::vector<IndexMatch>& matches, int minVotes);

class FeatureIndex {
public:
    static constexpr int kTables = 16;

    // Replaces the contents. Rows from blurredFrom[t] on of target t's descriptors are blurred
    // features, which only the matches `withBlurred` asks for see (targets past the end of
    // blurredFrom have none).
    void build(std::span<const cv::Mat> descriptorsPerTarget,
               std::span<const int> blurredFrom = {});
    // Per query, its nearest feature that is not blurred; and, into `withBlurred` if given, its
    // nearest of all (found in the same pass).
    std::vector<IndexMatch> match(const cv::Mat& queries, const IndexQuery& how,
                                  std::vector<IndexMatch>* withBlurred = nullptr) const;
    std::size_t size() const { return m_target.size(); }  // stored features

private:
    // A descriptor fills half a cache line and never straddles two.
    struct alignas(32) Descriptor : std::array<std::uint64_t, 4> {};
    // Bucket b holds ids[buckets[b].start .. buckets[b + 1].start), those for blurred queries
    // only from buckets[b].blurred on. Each part counts alone against IndexQuery::maxBucket.
    struct Bucket {
        std::uint32_t start;
        std::uint32_t blurred;
    };
    struct Table {
        std::vector<Bucket> buckets;
        std::vector<std::uint32_t> ids;
    };

    std::vector<Descriptor> m_descriptors;  // by stored id
    std::vector<std::uint32_t> m_target;
    std::vector<std::uint32_t> m_feature;
    std::array<Table, kTables> m_tables;
};

}  // namespace brisklet
