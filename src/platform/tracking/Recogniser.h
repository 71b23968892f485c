#pragma once
// Finds and follows the pages of the active datasets in camera frames.
//
// Owns: the active datasets (shared, never changed), one feature index over all their
// targets, each target's status and pose, and the previous frame's pyramid for following.
// Order: each processFrame first follows the pages found before (optical flow, re-checked by
// homography), then, while no page is followed, a followed page is thinning out, or (every
// few frames) fewer pages are followed than options.maxPagesInView, recognises pages in the
// frame, away from the pages followed: ORB features (at full resolution, and
// at half and a quarter of it while nothing is found, then at half against the pages' blurred
// levels too) matched through the one index, votes per target, a robust homography (or a
// similarity, when it explains the matches nearly as well or the homography fails) that
// confirms each candidate page, and a refinement of the pose by optical flow from the page
// picture drawn in that pose, or in a soft frame by aligning the whole picture with the frame.
// A frame still without a page gets a second look, for a page mostly covered: candidates with
// fewer votes, placed roughly by those that agree, matched again with fainter corners under
// that pose and confirmed by the picture's likeness where the pairs lie.
// Whichever way a page is found, it is reported only in a view a camera can have of a flat page
// (PageGeometry.h: isPlausiblePose) and where its picture, drawn in that pose, looks like the
// frame (PageLikeness.h). What pages of a dataset share (SharedLayout.h) neither votes nor
// confirms: a page of the same book that the dataset does not hold is taken for none of them.
// Results keep activation order: datasets as added, targets in dataset order. Single-threaded
// (OpenCV's own threads are switched off) and deterministic: the same frames give the same
// results on every run.
// A followed page that the flow loses, or whose points thin out or crowd into a sliver of the
// view, has its picture aligned with the frame from its last pose and is followed on from there.

#include <memory>
#include <opencv2/imgproc.hpp>
#include <string_view>
#include <vector>

#include "platform/tracking/Dataset.h"
#include "platform/tracking/FeatureIndex.h"
#include "platform/tracking/PageFollower.h"
#include "platform/tracking/PageGeometry.h"
#include "platform/tracking/Synthetic.h"
#include "platform/tracking/TrackedFrame.h"

namespace brisklet {

struct TargetResult {
    const Dataset* dataset = nullptr;
    const ImageTarget* target = nullptr;
    TargetStatus status = TargetStatus::NotFound;
    cv::Matx33d homography = cv::Matx33d::eye();  // page pixels to frame pixels, unless not found
    Quad corners{};                               // the page outline in the frame, unless not found
};

struct RecogniserOptions {
    int frameFeatures = 1000;   // ORB features per frame
    IndexQuery query{};         // how frame features are matched against the index
    int minVotes = 10;          // matches a target needs before a homography is tried
    int minInliers = 12;        // matches that must agree on the homography
    double fitThreshold = 6.0;  // RANSAC reprojection threshold, frame pixels
    int candidates = 4;         // targets tried per frame, most votes first
    int maxPagesInView = 2;     // an open book's spread; no other page is sought past them
};

// The page pose that a target's matches agree on, if enough of them do (see fitPage). `blurred`:
// the votes were matched with the page's blurred features too, and so is the guided re-match.
std::optional<PageFit> fitVotes(const PageFeatures& page, std::span<const IndexMatch> votes,
                                const Features& frame, cv::Size frameSize,
                                const RecogniserOptions& options, bool blurred = false);

class Recogniser {
public:
    explicit Recogniser(RecogniserOptions options = {});

    void addDataset(std::shared_ptr<const Dataset> dataset);  // its targets join the index
    void removeDataset(const Dataset* dataset);               // its targets leave the index
    void clear();                                             // no dataset, nothing found
    void reset();  // every target back to not found (the tracker stopped)

    // Follows and recognises pages in one camera frame (grey, BGR or BGRA). An empty frame means
    // no picture: nothing is in view.
    void processFrame(const cv::Mat& frame);

    // One per active target; pointers into it hold until the next add or remove.
    const std::vector<TargetResult>& results() const { return m_results; }
    const TargetResult* result(std::string_view name) const;  // first active target so named
    const RecogniserOptions& options() const { return m_options; }

private:
    void rebuildIndex();
    int inView() const;  // targets detected or tracked
    void followPages(const Pyramid& pyramid, const cv::Mat& grey);
    bool alignInView(std::size_t target, const cv::Mat& grey, const cv::Matx33d& from);
    void recognisePages(const cv::Mat& grey, bool thinning);
    Features extractOutsideFollowed(const FrameFeatureExtractor& extractor, const cv::Mat& level,
                                    float scale, bool thinning) const;
    // How a level's features are matched and confirmed: a sharp frame's, a soft frame's, or a
    // soft frame's against the pages' blurred levels too.
    enum class Search { Sharp, Soft, Blurred };
    bool searchLevel(const Features& features, std::vector<IndexMatch>& matches,
                     const cv::Mat& grey, bool thinning, Search search);  // sorts `matches`
    bool confirm(const Candidate& candidate, const Features& frame, const cv::Mat& grey,
                 Search search);
    // A second look at the full-resolution candidates of a frame without a page (sorts
    // `matches`): for a page mostly covered.
    void lookCloser(const Features& frame, std::vector<IndexMatch>& matches, const cv::Mat& grey);
    enum class Closer { NoPose, Refused, Found };  // no rough pose; not confirmed; placed
    Closer lookCloserAt(const Candidate& candidate, const Features& frame, const cv::Mat& grey);
    const cv::Mat& pictureOf(std::size_t target);  // grey, decoded on first use; empty if bad
    // Starts following a found page from its first pose, refined by optical flow against the
    // page picture always, never, or only if the refined pose matches the frame better.
    enum class Refine { Always, Never, IfBetter };
    // False, and the page left not found, where the refined pose is not a physical view or the
    // picture does not look like the frame (pictureLikeness, with `evidence` the frame points of
    // the pairs that placed it; none: the whole page), unless the caller compared them already.
    enum class Likened { ByTiles, Already };
    bool place(std::size_t target, const cv::Mat& grey, const cv::Matx33d& pose, Refine refine,
               std::span<const cv::Point2f> evidence = {}, Likened likened = Likened::ByTiles);
    std::vector<IndexMatch> matchFrame(const cv::Mat& descriptors,
                                       std::vector<IndexMatch>* withBlurred = nullptr) const;

    RecogniserOptions m_options;
    std::vector<FrameFeatureExtractor> m_extractors;  // one per search level
    FrameFeatureExtractor m_closer;                   // faint corners, for a second look
    cv::Ptr<cv::CLAHE> m_clahe;
    std::vector<std::shared_ptr<const Dataset>> m_datasets;
    std::vector<TargetResult> m_results;
    struct Following {
        PageFollower follower;
        cv::Mat picture;  // grey page picture, decoded when the page is first found
    };
    std::vector<Following> m_following;  // parallel to m_results
    FeatureIndex m_index;
    std::vector<std::vector<bool>> m_sharedFeatures;  // per target, per feature: in a shared cell
    Pyramid m_previous;  // of the last frame, kept while a page is followed
    cv::Size m_frameSize;
    int m_framesSinceSearch = 0;  // while a page is followed
};

}  // namespace brisklet
