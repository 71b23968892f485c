#pragma once
// Follows one found page from frame to frame: pyramidal optical flow moves the page's points,
// and a homography of their page positions onto the moved points, checked like a recognised
// page, gives the new outline. Points that disagree or leave the frame are dropped, and new
// corners of the page's part in view take their place once a quarter are gone; the page is lost
// when too few are left or the outline stops being believable.

#include <opencv2/core.hpp>
#include <optional>
#include <vector>

namespace brisklet {

using Pyramid = std::vector<cv::Mat>;

Pyramid buildFlowPyramid(const cv::Mat& grey);  // the pyramid follow() expects, made once a frame

class PageFollower {
public:
    // Seeds corner points of `grey` inside the outline given by `homography` (page to frame).
    // Given the grey page picture, first brings the pose closer by optical flow against it
    // (unless `refine` is false: the pose was already aligned with the picture otherwise), and
    // so again after every followed frame: the page's points are placed anew on the picture
    // each time, so their small errors neither add up into drift nor stay as an offset.
    void start(const cv::Mat& grey, const cv::Matx33d& homography, cv::Size page,
               const cv::Mat& picture = {}, bool refine = true);
    bool follow(const Pyramid& previous, const Pyramid& next);  // false once the page is lost
    // Follows on from a pose found otherwise after the page was lost, with the page and picture
    // of the last start: seeds anew only corners that show the picture there.
    void resume(const cv::Mat& grey, const cv::Matx33d& homography);

    const cv::Matx33d& homography() const { return m_shown; }  // steadied while nearly still
    // The points are crowded into a sliver of the page's part in view (the rest of it plain, or
    // gone from the frame): their homography holds only there, and beyond them the outline can
    // swing by tens of pixels from one frame to the next.
    bool isCrowded() const;
    int pointCount() const { return static_cast<int>(m_frame.size()); }
    // Half its points are gone, and no new corners were found in their place.
    bool isThinning() const { return 2 * m_frame.size() < m_seeded; }

private:
    bool refineByPicture(const cv::Mat& grey, bool first);
    bool isSparse() const;  // fewer points than are worth seeking more for
    void reseed(const cv::Mat& grey);
    void seed(const cv::Mat& grey, int count);
    bool showsPicture(const cv::Mat& grey, cv::Point2f at) const;
    void holdToPicture(const Pyramid& frame);
    void steady();
    int mostPoints() const;  // agreeing points a pose from the picture needs

    cv::Mat m_picture;  // grey page picture, when given: every pose is checked against it
    double m_blur = 0;  // sigma that brings the picture to the found frame's softness

    cv::Matx33d m_homography;  // the pose the points agree on
    cv::Matx33d m_shown;       // the pose given out
    cv::Size m_page;
    cv::Size m_frameSize;
    std::vector<cv::Point2f> m_pagePoints;  // where each followed point lies on the page
    std::vector<cv::Point2f> m_frame;       // and where it is in the last frame
    std::size_t m_seeded = 0;               // the most points it had after seeding
    int m_seedPause = 0;                    // frames to follow before corners are sought again
};

}  // namespace brisklet
