#include "platform/tracking/Recogniser.h"

#include <algorithm>
#include <cmath>
#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>
#include <tuple>
#include <utility>

#include "platform/tracking/PageGeometry.h"
#include "platform/tracking/PageLikeness.h"

namespace brisklet {

namespace {

constexpr int kSearchLevels = 3;     // full, half and quarter resolution
constexpr int kSmallestSearch = 96;  // frame side below which a level has too few corners
// Spread of the Laplacian of the half-resolution frame (grey levels) below which the frame is
// soft. Halving first leaves the sensor's noise out; sharp frames measure 6 and more, frames
// blurred by a sigma of 2 pixels or more, or magnified twice, mostly less.
constexpr double kSoftEdges = 7.0;

// The second look at a frame in which no page was found (see lookCloser).
constexpr int kCloserCandidates = 8;   // candidates, most votes first, whose votes are fitted
constexpr int kCloserLooks = 2;        // of them, those whose part of the frame is looked at again
constexpr int kCloserMinInliers = 5;   // votes that must agree on the rough pose
constexpr int kCloserFeatures = 1500;  // faint corners taken from that part
// Frames between searches for another page while one is followed.
constexpr int kSearchEvery = 6;

bool isSoft(const cv::Mat& half) {
    cv::Mat edges;
    cv::Laplacian(half, edges, CV_16S);
    cv::Scalar mean, spread;
    cv::meanStdDev(edges, mean, spread);
    return spread[0] < kSoftEdges;
}

}  // namespace

Recogniser::Recogniser(RecogniserOptions options)
    : m_options(options), m_closer(kCloserFeatures, kSoftCorners), m_clahe(makeContrastEvener()) {
    // A shrunk level has a quarter of the pixels of the one before and needs fewer features to
    // cover them.
    for (int step = 0; step < kSearchLevels; ++step)
        m_extractors.emplace_back(std::max(options.frameFeatures >> step, 1),
                                  step == 0 ? kSharpCorners : kSoftCorners);
    // The app runs on one thread; OpenCV's pool would make timings and results harder to
    // reason about and buys little at 640x480.
    cv::setNumThreads(1);
}

void Recogniser::addDataset(std::shared_ptr<const Dataset> dataset) {
    if (!dataset) return;
    m_datasets.push_back(std::move(dataset));
    rebuildIndex();
}

void Recogniser::removeDataset(const Dataset* dataset) {
    std::erase_if(m_datasets, [&](const auto& d) { return d.get() == dataset; });
    rebuildIndex();
}

void Recogniser::clear() {
    m_datasets.clear();
    rebuildIndex();
}

void Recogniser::reset() {
    for (TargetResult& r : m_results) r.status = TargetStatus::NotFound;
    m_previous.clear();
}

const TargetResult* Recogniser::result(std::string_view name) const {
    auto it = std::find_if(m_results.begin(), m_results.end(),
                           [&](const TargetResult& r) { return r.target->name == name; });
    return it == m_results.end() ? nullptr : &*it;
}

// Targets that stay active keep their status and follower across the rebuild.
void Recogniser::rebuildIndex() {
    std::vector<TargetResult> results;
    std::vector<Following> following;
    std::vector<cv::Mat> descriptors;
    m_sharedFeatures.clear();
    std::vector<int> blurredFrom;
    for (const auto& dataset : m_datasets) {
        for (const ImageTarget& target : dataset->targets) {
            auto old = std::find_if(m_results.begin(), m_results.end(),
                                    [&](const TargetResult& r) { return r.target == &target; });
            const bool kept = old != m_results.end();
            results.push_back(kept ? *old : TargetResult{dataset.get(), &target});
            following.push_back(kept
                                    ? m_following[static_cast<std::size_t>(old - m_results.begin())]
                                    : Following{});
            descriptors.push_back(target.page.features.descriptors);
            blurredFrom.push_back(static_cast<int>(sharpFeatureCount(target.page)));
            std::vector<bool>& shared = m_sharedFeatures.emplace_back();
            for (const cv::KeyPoint& k : target.page.features.keypoints)
                shared.push_back(target.shared.at(target.page.imageSize, k.pt));
        }
    }
    m_results = std::move(results);
    m_following = std::move(following);
    m_index.build(descriptors, blurredFrom);
}

void Recogniser::processFrame(const cv::Mat& frame) {
    const cv::Mat grey = toGrey(frame);
    if (grey.empty() || grey.size() != m_frameSize) reset();
    m_frameSize = grey.size();
    if (grey.empty()) return;
    Pyramid pyramid;
    if (inView() > 0) {
        pyramid = buildFlowPyramid(grey);
        followPages(pyramid, grey);
    }
    bool thinning = false;
    for (std::size_t i = 0; i < m_results.size(); ++i) {
        thinning |=
            m_results[i].status != TargetStatus::NotFound && m_following[i].follower.isThinning();
    }
    // With a page followed, another is looked for only every few frames, among the features
    // outside the followed pages: a second page of a spread joins a moment later, and following
    // one page stays cheap.
    const bool room = inView() < m_options.maxPagesInView;
    const bool due = inView() == 0 || ++m_framesSinceSearch >= kSearchEvery;
    if ((room && due) || thinning) {
        m_framesSinceSearch = 0;
        recognisePages(grey, thinning);
    }
    if (inView() == 0) {
        m_previous.clear();
    } else {
        m_previous = pyramid.empty() ? buildFlowPyramid(grey) : std::move(pyramid);
    }
}

void Recogniser::followPages(const Pyramid& pyramid, const cv::Mat& grey) {
    for (std::size_t i = 0; i < m_results.size(); ++i) {
        TargetResult& r = m_results[i];
        if (r.status == TargetStatus::NotFound) continue;
        PageFollower& follower = m_following[i].follower;
        if (m_previous.empty()) {
            r.status = TargetStatus::NotFound;
            continue;
        }
        const bool followed = follower.follow(m_previous, pyramid);
        // Points thinned out or crowded into a sliver are taken up again from the aligned
        // picture; where it does not align, their pose stands.
        const bool aligned = (!followed || follower.isCrowded() || follower.isThinning()) &&
                             alignInView(i, grey, followed ? follower.homography() : r.homography);
        if (!followed && !aligned) {
            r.status = TargetStatus::NotFound;
            continue;
        }
        r.status = TargetStatus::Tracked;
        r.homography = follower.homography();
        r.corners = projectCorners(r.target->page.imageSize, r.homography);
    }
}

// Frames are first searched at full resolution; when no page is found there, at half and then
// a quarter of it. A soft frame (out of focus, moving, or a page so close that the camera sees
// its print larger than the stored picture) has few sharp corners at full resolution but
// plenty once shrunk. The shrunk levels have their contrast evened out, which brings back the
// faint corners of a soft frame; at full resolution it would raise noise on the desk and cost
// far pages their few true corners. A sharp frame is not searched again: shrinking it finds
// nothing that full resolution missed, and most frames without a page are sharp. A soft frame
// still without a page is searched a last time at half resolution, now also against the pages'
// blurred levels: a finely textured page keeps few of its sharp corners in a blurred frame.
// Only then, since the blurred levels would take the nearest matches of a close-up's corners.
// A frame still without a page gets a second look at the full resolution's candidates, with
// fewer votes and fainter corners, for a page mostly covered (see lookCloser).
// The frame's features that lie on no followed page (all of them while none is followed, or while
// a followed page thins out and is to be found again).
Features Recogniser::extractOutsideFollowed(const FrameFeatureExtractor& extractor,
                                            const cv::Mat& level, float scale,
                                            bool thinning) const {
    Features found = extractor.extract(level);
    for (cv::KeyPoint& k : found.keypoints) {
        k.pt *= scale;
        k.size *= scale;
    }
    if (thinning) return found;
    std::vector<std::vector<cv::Point2f>> followed;
    for (const TargetResult& r : m_results)
        if (r.status != TargetStatus::NotFound)
            followed.emplace_back(r.corners.begin(), r.corners.end());
    if (followed.empty()) return found;
    Features outside;
    std::vector<int> rows;
    for (std::size_t i = 0; i < found.keypoints.size(); ++i) {
        const bool onPage = std::any_of(followed.begin(), followed.end(), [&](const auto& outline) {
            return cv::pointPolygonTest(outline, found.keypoints[i].pt, false) >= 0;
        });
        if (onPage) continue;
        outside.keypoints.push_back(found.keypoints[i]);
        rows.push_back(static_cast<int>(i));
    }
    outside.descriptors.create(static_cast<int>(rows.size()), kDescriptorBytes, CV_8U);
    for (std::size_t r = 0; r < rows.size(); ++r)
        found.descriptors.row(rows[r]).copyTo(outside.descriptors.row(static_cast<int>(r)));
    return outside;
}

void Recogniser::recognisePages(const cv::Mat& grey, bool thinning) {
    if (m_index.size() == 0) return;
    const Features full = extractOutsideFollowed(m_extractors.front(), grey, 1, thinning);
    std::vector<IndexMatch> fullMatches = matchFrame(full.descriptors);
    if (searchLevel(full, fullMatches, grey, thinning, Search::Sharp) || thinning) return;
    cv::Mat level = grey;
    Features half;
    std::vector<IndexMatch> halfWithBlurred;
    bool soft = false;
    for (int step = 1; step < kSearchLevels; ++step) {
        if (std::min(level.cols, level.rows) < 2 * kSmallestSearch) break;
        cv::pyrDown(level, level);
        if (step == 1 && !(soft = isSoft(level))) break;
        m_clahe->apply(level, level);
        Features features = extractOutsideFollowed(m_extractors[static_cast<std::size_t>(step)],
                                                   level, static_cast<float>(1 << step), thinning);
        std::vector<IndexMatch> matches =
            matchFrame(features.descriptors, step == 1 ? &halfWithBlurred : nullptr);
        if (searchLevel(features, matches, grey, thinning, Search::Soft)) return;
        if (step == 1) half = std::move(features);
    }
    if (soft && searchLevel(half, halfWithBlurred, grey, thinning, Search::Blurred)) return;
    lookCloser(full, fullMatches, grey);
}

// A feature printed at the same place on other pages of its dataset votes for none of them.
std::vector<IndexMatch> Recogniser::matchFrame(const cv::Mat& descriptors,
                                               std::vector<IndexMatch>* withBlurred) const {
    const auto shared = [&](const IndexMatch& m) { return m_sharedFeatures[m.target][m.feature]; };
    std::vector<IndexMatch> matches = m_index.match(descriptors, m_options.query, withBlurred);
    std::erase_if(matches, shared);
    if (withBlurred) std::erase_if(*withBlurred, shared);
    return matches;
}

bool Recogniser::searchLevel(const Features& features, std::vector<IndexMatch>& matches,
                             const cv::Mat& grey, bool thinning, Search search) {
    int tried = 0;
    bool found = false;
    for (const Candidate& candidate : rankCandidates(matches, m_options.minVotes)) {
        if (tried == m_options.candidates) break;
        const bool followed = m_results[candidate.target].status != TargetStatus::NotFound;
        if (followed && !(thinning && m_following[candidate.target].follower.isThinning()))
            continue;
        ++tried;
        if (!confirm(candidate, features, grey, search)) continue;
        found = true;
        if (!thinning && inView() >= m_options.maxPagesInView) break;
    }
    return found;
}

int Recogniser::inView() const {
    return static_cast<int>(
        std::count_if(m_results.begin(), m_results.end(),
                      [](const TargetResult& r) { return r.status != TargetStatus::NotFound; }));
}

namespace {

// A share of the homography's inliers that a similarity must keep to be preferred.
constexpr double kSimilarShare = 0.9;

// Where each vote's page feature and frame feature lie, pair by pair.
std::pair<std::vector<cv::Point2f>, std::vector<cv::Point2f>> votePoints(
    const PageFeatures& page, std::span<const IndexMatch> votes, const Features& frame) {
    std::vector<cv::Point2f> pagePoints, framePoints;
    for (const IndexMatch& m : votes) {
        pagePoints.push_back(page.features.keypoints[m.feature].pt);
        framePoints.push_back(frame.keypoints[static_cast<std::size_t>(m.query)].pt);
    }
    return {pagePoints, framePoints};
}

// The similarity (turn, scale, shift) of page points onto frame points that most pairs agree
// on, if its outline is believable.
std::optional<PageFit> fitSimilarity(std::span<const cv::Point2f> page,
                                     std::span<const cv::Point2f> frame, cv::Size pageSize,
                                     cv::Size frameSize, double threshold) {
    if (page.size() < 2) return std::nullopt;
    PageFit similar;
    const cv::Mat s = cv::estimateAffinePartial2D(std::vector(page.begin(), page.end()),
                                                  std::vector(frame.begin(), frame.end()),
                                                  similar.inliers, cv::RANSAC, threshold);
    if (s.empty()) return std::nullopt;
    similar.inlierCount = cv::countNonZero(similar.inliers);
    similar.homography = cv::Matx33d::eye();
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) similar.homography(r, c) = s.at<double>(r, c);
    if (!isPlausiblePose(pageSize, similar.homography, frameSize)) return std::nullopt;
    keepAgreeing(similar, frame);
    return similar;
}

// The homography of fitPage, or in its place the similarity (turn, scale, shift) that explains
// nearly as many pairs. Pairs from a soft or small view sit pixels off and often crowd into
// the page's most textured part; the homography's perspective then bends the outline far
// away from the page, which a similarity cannot do. The refinement against the page picture
// brings back the perspective a similarity leaves out. The pairs of a close-up, or of a page
// mostly covered, all lie in the piece of the page in view, and a homography from them may
// throw the far corners anywhere, so its outline is refused: the similarity then stands in for
// it alone.
std::optional<PageFit> fitSimplest(std::span<const cv::Point2f> page,
                                   std::span<const cv::Point2f> frame, cv::Size pageSize,
                                   cv::Size frameSize, double threshold, int minInliers,
                                   Robust method, double slack = 1) {
    auto full = fitPage(page, frame, pageSize, frameSize, threshold, minInliers, method, slack);
    if (page.size() < static_cast<std::size_t>(std::max(minInliers, 2))) return full;
    auto similar = fitSimilarity(page, frame, pageSize, frameSize, threshold);
    if (!similar || similar->inlierCount < (full ? kSimilarShare * full->inlierCount : minInliers))
        return full;
    return similar;
}

constexpr float kGuideRadius = 16;       // frame pixels around a predicted position
constexpr int kGuideMaxDistance = 50;    // stricter than the index: only sure pairs refine
constexpr double kRefinedThreshold = 3;  // frame pixels

// Matches again under a first pose: every frame feature is paired with the most alike page
// feature that the pose puts near it (of those the index would match it with). Spread over the
// whole page, these pairs fix the pose far better than the few index matches that found it,
// above all for a page seen small.
// `shared`, when given, marks the page features printed alike on other pages, left out.
std::optional<PageFit> refineFit(const PageFeatures& page, const Features& frame,
                                 const PageFit& coarse, cv::Size frameSize, int minInliers,
                                 bool blurred, const std::vector<bool>* shared = nullptr) {
    const double scale = frameScale(page.imageSize, coarse.homography);
    if (!(scale > 0)) return std::nullopt;
    const float radius = static_cast<float>(kGuideRadius / scale);
    const int columns = static_cast<int>(page.imageSize.width / radius) + 1;
    const int rows = static_cast<int>(page.imageSize.height / radius) + 1;
    std::vector<std::vector<int>> grid(static_cast<std::size_t>(columns * rows));
    const auto cellOf = [&](cv::Point2f p) {
        return std::pair{static_cast<int>(p.x / radius), static_cast<int>(p.y / radius)};
    };
    const std::size_t usable = blurred ? page.features.keypoints.size() : sharpFeatureCount(page);
    for (std::size_t i = 0; i < usable; ++i) {
        if (shared && (*shared)[i]) continue;
        const auto [cx, cy] = cellOf(page.features.keypoints[i].pt);
        grid[static_cast<std::size_t>(std::clamp(cy, 0, rows - 1)) *
                 static_cast<std::size_t>(columns) +
             static_cast<std::size_t>(std::clamp(cx, 0, columns - 1))]
            .push_back(static_cast<int>(i));
    }
    std::vector<cv::Point2f> framePoints, onPage;
    for (const cv::KeyPoint& k : frame.keypoints) framePoints.push_back(k.pt);
    cv::perspectiveTransform(framePoints, onPage, coarse.homography.inv());
    std::vector<cv::Point2f> pageMatched, frameMatched;
    for (std::size_t q = 0; q < onPage.size(); ++q) {
        const auto [cx, cy] = cellOf(onPage[q]);
        int best = -1, bestDistance = kGuideMaxDistance + 1;
        for (int y = std::max(cy - 1, 0); y <= std::min(cy + 1, rows - 1); ++y) {
            for (int x = std::max(cx - 1, 0); x <= std::min(cx + 1, columns - 1); ++x) {
                for (int i : grid[static_cast<std::size_t>(y) * static_cast<std::size_t>(columns) +
                                  static_cast<std::size_t>(x)]) {
                    if (cv::norm(page.features.keypoints[static_cast<std::size_t>(i)].pt -
                                 onPage[q]) > radius)
                        continue;
                    const int d = hammingDistance(frame.descriptors.ptr(static_cast<int>(q)),
                                                  page.features.descriptors.ptr(i));
                    if (d < bestDistance) std::tie(best, bestDistance) = std::pair{i, d};
                }
            }
        }
        if (best < 0) continue;
        pageMatched.push_back(page.features.keypoints[static_cast<std::size_t>(best)].pt);
        frameMatched.push_back(framePoints[q]);
    }
    auto refined = fitSimplest(pageMatched, frameMatched, page.imageSize, frameSize,
                               kRefinedThreshold, minInliers, Robust::Ransac);
    // Its tighter threshold admits fewer pairs; far fewer means the refinement went astray.
    if (!refined || 5 * refined->inlierCount < 4 * coarse.inlierCount) return std::nullopt;
    return refined;
}

}  // namespace

std::optional<PageFit> fitVotes(const PageFeatures& page, std::span<const IndexMatch> votes,
                                const Features& frame, cv::Size frameSize,
                                const RecogniserOptions& options, bool blurred) {
    std::vector<IndexMatch> sorted(votes.begin(), votes.end());  // closest first, for Prosac
    std::stable_sort(sorted.begin(), sorted.end(), [](const IndexMatch& a, const IndexMatch& b) {
        return a.distance < b.distance;
    });
    const auto [pagePoints, framePoints] = votePoints(page, sorted, frame);
    // A first fit from a steep view's few pairs can be skewed by their noise: it is held to the
    // physical view loosely, the refined one (and the pose reported) strictly.
    auto coarse =
        fitSimplest(pagePoints, framePoints, page.imageSize, frameSize, options.fitThreshold,
                    options.minInliers, Robust::Prosac, kRoughSlack);
    if (!coarse) return std::nullopt;
    if (auto refined = refineFit(page, frame, *coarse, frameSize, options.minInliers, blurred))
        return refined;
    return coarse;
}

namespace {

// Shrinks of the frame the alignment works at, coarsest first: a pose from soft corners can be
// tens of pixels off, a few pixels once shrunk four times.
struct AlignLevel {
    int shrink;
    int iterations;  // the finer levels start close and need few
};
constexpr std::array<AlignLevel, 2> kAlignLevels = {{{4, 15}, {2, 5}}};
constexpr double kAlignSettled = 1e-4;  // gain in correlation an iteration must still make
constexpr int kAlignSmallest = 24;      // template side, pixels, below which a level is skipped
// Frame pixels along the page's edge that the alignment leaves out: a soft frame blurs the desk
// into them, which would pull the outline.
constexpr int kAlignInset = 10;
// Correlation of the aligned picture with a soft frame that confirms the page: the page's own
// picture aligns at 0.9 and more, another page's or a desk's at 0.5 and less.
constexpr double kSamePage = 0.8;
constexpr float kScoredShare = 0.9f;  // of the outline, about its middle, whose likeness counts
// A soft frame's corners come from the half-resolution frame, and few survive the blur: they
// are fitted with twice the threshold, and fewer suffice, since the aligned picture then has
// the last word.
constexpr double kSoftFitLoosening = 2;
constexpr int kSoftMinInliers = 8;

// Pixels of a picture to those of its copy resized by `s` (pixel centres sit at half pixels).
cv::Matx33d scaling(double s) { return {s, 0, (s - 1) / 2, 0, s, (s - 1) / 2, 0, 0, 1}; }

// The part of the page picture that `pose` puts inside the frame, with a margin for the pose's
// error, in page pixels. A close-up shows a piece of the page: aligning the rest would cost
// time for pixels the frame does not hold. The whole page when the frame reaches past the
// page's horizon.
cv::Rect2d pageInView(cv::Size page, cv::Size frame, const cv::Matx33d& pose) {
    const cv::Rect2d whole(0, 0, page.width, page.height);
    const cv::Matx33d toPage = pose.inv();
    const double w = frame.width, h = frame.height;
    std::vector<cv::Point2f> corners;
    for (const cv::Point2d c : {cv::Point2d(0, 0), {w, 0}, {w, h}, {0, h}}) {
        const cv::Vec3d p = toPage * cv::Vec3d(c.x, c.y, 1);
        if (!(p[2] > 0)) return whole;
        corners.emplace_back(static_cast<float>(p[0] / p[2]), static_cast<float>(p[1] / p[2]));
    }
    constexpr double kMargin = 0.1;  // of the part in view, each side
    cv::Rect2d seen = cv::boundingRect(corners);
    seen -= cv::Point2d(kMargin * seen.width, kMargin * seen.height);
    seen.width *= 1 + 2 * kMargin;
    seen.height *= 1 + 2 * kMargin;
    return seen & whole;
}

// A soft frame's pose brought closer by aligning the whole page picture with the frame
// (enhanced correlation, which ignores brightness and contrast), coarse to fine. Corners are
// few and faint in a soft frame, but the page's broad shapes are all still there.
struct Alignment {
    cv::Matx33d pose;
    double correlation;  // of the aligned picture with the frame, at the finest level
};
std::optional<Alignment> alignToPicture(const cv::Mat& grey, const cv::Mat& picture, cv::Size page,
                                        const cv::Matx33d& homography) {
    if (picture.size() != page) return std::nullopt;
    const double perPagePixel = frameScale(page, homography);
    if (!(perPagePixel > 0)) return std::nullopt;
    std::optional<Alignment> aligned;
    for (const auto [shrink, iterations] : kAlignLevels) {
        const double t = std::min(1.0, perPagePixel / shrink);
        cv::Mat templ, input;
        cv::resize(picture, templ, cv::Size(), t, t, cv::INTER_AREA);
        if (std::min(templ.cols, templ.rows) < kAlignSmallest) continue;
        cv::resize(grey, input, cv::Size(), 1.0 / shrink, 1.0 / shrink, cv::INTER_AREA);
        const int inset = kAlignInset / shrink + 1;
        const cv::Matx33d& start = aligned ? aligned->pose : homography;
        const cv::Rect2d seen = pageInView(page, grey.size(), start);
        const cv::Rect inner =
            cv::Rect(cv::Point(static_cast<int>(seen.x * t), static_cast<int>(seen.y * t)),
                     cv::Point(static_cast<int>(std::ceil(seen.br().x * t)),
                               static_cast<int>(std::ceil(seen.br().y * t)))) &
            cv::Rect(inset, inset, templ.cols - 2 * inset, templ.rows - 2 * inset);
        if (std::min(inner.width, inner.height) < kAlignSmallest) continue;
        const cv::Matx33d fromInner(1, 0, inner.x, 0, 1, inner.y, 0, 0, 1);
        cv::Mat warp(cv::Matx33f(scaling(1.0 / shrink) * start * scaling(t).inv() * fromInner));
        double correlation = 0;
        try {
            correlation = cv::findTransformECC(
                templ(inner), input, warp, cv::MOTION_HOMOGRAPHY,
                {cv::TermCriteria::COUNT | cv::TermCriteria::EPS, iterations, kAlignSettled},
                cv::noArray(), 5);
        } catch (const cv::Exception&) {  // no convergence: the picture is not in view
            return std::nullopt;
        }
        aligned = Alignment{scaling(1.0 / shrink).inv() * cv::Matx33d(cv::Matx33f(warp)) *
                                fromInner.inv() * scaling(t),
                            correlation};
    }
    if (!aligned || !isPlausiblePose(page, aligned->pose, grey.size())) return std::nullopt;
    return aligned;
}

// How alike the page picture drawn in `pose` and the frame are inside `area`, a convex
// polygon of frame pixels (enhanced correlation, 1 for the same up to brightness and contrast).
double correlationIn(const cv::Mat& grey, const cv::Mat& picture, const cv::Matx33d& pose,
                     std::vector<cv::Point> area) {
    const cv::Rect box = cv::boundingRect(area) & cv::Rect({}, grey.size());
    if (box.width < kAlignSmallest || box.height < kAlignSmallest) return 0;
    cv::Mat drawing, mask = cv::Mat::zeros(box.size(), CV_8U);
    cv::warpPerspective(picture, drawing, cv::Matx33d(1, 0, -box.x, 0, 1, -box.y, 0, 0, 1) * pose,
                        box.size());
    for (cv::Point& p : area) p -= box.tl();
    cv::fillConvexPoly(mask, area, cv::Scalar(255));
    return cv::computeECC(drawing, grey(box), mask);
}

// The same inside the page's outline, about its middle.
double correlationAt(const cv::Mat& grey, const cv::Mat& picture, const cv::Matx33d& pose) {
    const Quad outline = projectCorners(picture.size(), pose);
    const cv::Point2f middle = (outline[0] + outline[1] + outline[2] + outline[3]) / 4;
    std::vector<cv::Point> inset;
    for (const cv::Point2f& c : outline) inset.emplace_back(middle + (c - middle) * kScoredShare);
    return correlationIn(grey, picture, pose, std::move(inset));
}

}  // namespace

// A page brought close, or moved so that the frame shows a plain part of it, loses its corner
// points, or keeps them only in a sliver of the view, though its picture still lines up with
// the frame. Aligned from where it was last followed, and confirmed as a soft frame's page is,
// it is followed on from there: a search from nothing rarely finds a page from such a frame.
bool Recogniser::alignInView(std::size_t target, const cv::Mat& grey, const cv::Matx33d& from) {
    const auto aligned =
        alignToPicture(grey, pictureOf(target), m_results[target].target->page.imageSize, from);
    if (!aligned || aligned->correlation < kSamePage) return false;
    m_following[target].follower.resume(grey, aligned->pose);
    return true;
}

bool Recogniser::confirm(const Candidate& candidate, const Features& frame, const cv::Mat& grey,
                         Search search) {
    const PageFeatures& page = m_results[candidate.target].target->page;
    const bool blurred = search == Search::Blurred;  // the re-match pairs as the index did
    std::optional<cv::Matx33d> pose;
    if (search != Search::Sharp) {
        // A soft frame's corners sit pixels off and many are lost: they are fitted loosely,
        // and the page is confirmed by its whole picture aligning with the frame.
        RecogniserOptions loose = m_options;
        loose.fitThreshold *= kSoftFitLoosening;
        loose.minInliers = std::min(loose.minInliers, kSoftMinInliers);
        if (const auto fit = fitVotes(page, candidate.votes, frame, grey.size(), loose, blurred)) {
            const auto aligned =
                alignToPicture(grey, pictureOf(candidate.target), page.imageSize, fit->homography);
            if (aligned && aligned->correlation >= kSamePage) pose = aligned->pose;
        }
    }
    if (pose) return place(candidate.target, grey, *pose, Refine::IfBetter);
    // A sharp frame, or a soft one whose picture does not align (a hand over it): the page is
    // where its agreeing pairs lie.
    const auto fit = fitVotes(page, candidate.votes, frame, grey.size(), m_options, blurred);
    return fit && place(candidate.target, grey, fit->homography, Refine::Always, fit->agreeing);
}

// A page mostly covered shows few strong corners: its candidate gathers a few votes, too few
// of them agreeing to confirm it. Where enough agree on a similarity to place the page roughly,
// its part of the frame is looked at again for fainter corners, paired with the page's features
// under that pose. Fainter corners and fewer votes would let other pages through too, so the
// page picture must also look like the frame where the pairs lie. Most frames without a page
// have no candidate whose votes agree, and cost only the rough fits.
void Recogniser::lookCloser(const Features& frame, std::vector<IndexMatch>& matches,
                            const cv::Mat& grey) {
    int looked = 0, closer = 0;
    for (const Candidate& candidate : rankCandidates(matches, kCloserMinInliers)) {
        if (m_results[candidate.target].status != TargetStatus::NotFound) continue;
        if (looked++ == kCloserCandidates) break;
        const Closer found = lookCloserAt(candidate, frame, grey);
        if (found == Closer::Found) return;
        if (found == Closer::Refused && ++closer == kCloserLooks) return;
    }
}

Recogniser::Closer Recogniser::lookCloserAt(const Candidate& candidate, const Features& frame,
                                            const cv::Mat& grey) {
    const PageFeatures& page = m_results[candidate.target].target->page;
    const auto [pagePoints, framePoints] = votePoints(page, candidate.votes, frame);
    const auto rough =
        fitSimilarity(pagePoints, framePoints, page.imageSize, grey.size(), m_options.fitThreshold);
    if (!rough || rough->inlierCount < kCloserMinInliers) return Closer::NoPose;
    const Quad outline = projectCorners(page.imageSize, rough->homography);
    cv::Rect region = cv::boundingRect(std::vector<cv::Point2f>(outline.begin(), outline.end()));
    region = cv::Rect(region.x - kOrbPatch, region.y - kOrbPatch, region.width + 2 * kOrbPatch,
                      region.height + 2 * kOrbPatch) &
             cv::Rect({}, grey.size());
    if (region.empty()) return Closer::NoPose;
    Features near = m_closer.extract(grey(region));
    for (cv::KeyPoint& k : near.keypoints) k.pt += cv::Point2f(region.tl());
    const auto fit = refineFit(page, near, *rough, grey.size(), m_options.minInliers, false,
                               &m_sharedFeatures[candidate.target]);
    if (!fit) return Closer::Refused;
    // Pairs this many and this close could still come from a look-alike part of another page,
    // or from what covers the page: the picture must look like the frame where they lie.
    const cv::Mat& picture = pictureOf(candidate.target);
    if (picture.size() != page.imageSize) return Closer::Refused;
    std::vector<cv::Point> hull;
    cv::convexHull(std::vector<cv::Point>(fit->agreeing.begin(), fit->agreeing.end()), hull);
    if (correlationIn(grey, picture, fit->homography, hull) < kSamePage) return Closer::Refused;
    // Flow against the picture is pulled by what covers most of the page, and the refinement
    // of every followed frame mends the pose from the next frame on.
    // A close-up has no covered part to excuse: a soft, magnified piece of the page looks like
    // any smooth picture where its pairs lie, and must look like the frame everywhere.
    const Likened looked = frameScale(page.imageSize, fit->homography) > kCloseUpScale
                               ? Likened::ByTiles
                               : Likened::Already;
    return place(candidate.target, grey, fit->homography, Refine::Never, {}, looked)
               ? Closer::Found
               : Closer::Refused;
}

const cv::Mat& Recogniser::pictureOf(std::size_t target) {
    cv::Mat& picture = m_following[target].picture;
    if (picture.empty()) picture = toGrey(decodePicture(*m_results[target].target));
    return picture;
}

bool Recogniser::place(std::size_t target, const cv::Mat& grey, const cv::Matx33d& pose,
                       Refine refine, std::span<const cv::Point2f> evidence, Likened looked) {
    TargetResult& r = m_results[target];
    const cv::Size page = r.target->page.imageSize;
    PageFollower& follower = m_following[target].follower;
    const cv::Mat& picture = pictureOf(target);
    follower.start(grey, pose, page, picture, refine != Refine::Never);
    // Optical flow sharpens an aligned pose where the soft page still shows crisp detail, and
    // where noise drowns that detail pulls it off: the pose that matches the frame better stays.
    if (refine == Refine::IfBetter &&
        correlationAt(grey, picture, follower.homography()) < correlationAt(grey, picture, pose))
        follower.start(grey, pose, page, picture, false);
    // The features that placed it could be look-alikes: the picture must look like the frame
    // where the page is its own. A page whose picture does not decode is taken on its features.
    // Where the flow drew a covered page's pose off, the first pose may still look like it, or
    // the picture aligned from it.
    const auto likened = [&](const cv::Matx33d& at) {
        if (!isPlausiblePose(page, at, grey.size())) return false;
        if (picture.size() != page || looked == Likened::Already) return true;
        return pictureLikeness(grey, picture, at, r.target->shared, evidence).agrees();
    };
    if (!likened(follower.homography())) {
        std::optional<cv::Matx33d> better;
        if (refine != Refine::Never && likened(pose)) better = pose;
        if (const auto aligned = better ? std::nullopt : alignToPicture(grey, picture, page, pose);
            aligned && likened(aligned->pose))
            better = aligned->pose;
        if (!better) return false;
        follower.start(grey, *better, page, picture, false);
    }
    r.status = TargetStatus::Detected;
    r.homography = follower.homography();
    r.corners = projectCorners(page, r.homography);
    return true;
}

}  // namespace brisklet
