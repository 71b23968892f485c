#pragma once
// ORB features of page pictures and camera frames. Pages are brought to a common size first,
// so packages made from pictures of any resolution recognise alike; frames are used as they
// come. Both use the same descriptor (256-bit ORB, 32 bytes a row).

#include <cstdint>
#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace brisklet {

inline constexpr int kDescriptorBytes = 32;
inline constexpr int kPageLongSide = 640;  // larger page pictures are scaled down to it
// FAST corner thresholds, grey levels: a soft picture's corners are faint even with evened
// contrast, so soft frames and the soft (enlarged or blurred) page levels take the lower one.
inline constexpr int kSharpCorners = 20, kSoftCorners = 10;
// ORB's patch, pixels: it takes no corner nearer than this to a picture's edge.
inline constexpr int kOrbPatch = 31;

struct Features {
    std::vector<cv::KeyPoint> keypoints;
    cv::Mat descriptors;  // CV_8U, one kDescriptorBytes row per keypoint
};

struct PageFeatures {
    cv::Size imageSize;  // size of the (scaled) page picture the keypoints refer to
    Features features;
};

// A page's features from its blurred levels come last (see extractPageFeatures); they are for
// soft frames only. The count before them: all of a page packed without blurred levels.
std::size_t sharpFeatureCount(const PageFeatures& page);

// Evens out the contrast of a soft picture (CLAHE): a soft frame's shrunk levels and a page's
// blurred levels alike, so their faint corners come up the same.
cv::Ptr<cv::CLAHE> makeContrastEvener();

cv::Mat toGrey(const cv::Mat& picture);       // 8-bit grey copy of a grey, BGR or BGRA picture
cv::Mat pagePicture(const cv::Mat& picture);  // the picture scaled to at most kPageLongSide
PageFeatures extractPageFeatures(
    const cv::Mat& page);  // features of a picture scaled by pagePicture

// Frame features, reusing one detector. Not thread-safe (nothing here is).
class FrameFeatureExtractor {
public:
    // A lower corner threshold finds corners in soft, low-contrast pictures.
    explicit FrameFeatureExtractor(int maxFeatures = 500, int cornerThreshold = 20);
    Features extract(const cv::Mat& grey) const;  // keypoints and descriptors of one frame

private:
    cv::Ptr<cv::ORB> m_orb;
};

// How well a page can be found, 0 (never) to 100, from its ORB features: how many are unlike
// every feature elsewhere on the page (a repeated pattern gives features that match each
// other, and so no pose) and how much of the page they cover. Pages below kLowTrackability are
// found unreliably; brisklet-pack warns about them.
inline constexpr int kLowTrackability = 40;
int trackabilityOf(const cv::Mat& picture);  // of a picture scaled by pagePicture

int hammingDistance(const std::uint8_t* a,
                    const std::uint8_t* b);  // bits that differ in two descriptors

}  // namespace brisklet
