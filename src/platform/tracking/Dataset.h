#pragma once
// Image-target datasets of our own format (docs/dataset.md): an XML description NAME.xml that
// lists the targets with their printed size, and the binary data file NAME.dat beside it with
// each page's features and picture. Loading checks every count against what is left of the
// file, so a damaged or foreign file fails with a message instead of reading past its end.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Result.h"
#include "platform/tracking/Features.h"

namespace brisklet {

// The cells of a kSharedGrid x kSharedGrid grid over a page, row by row, that show what other
// pages of its dataset show at the same place (SharedLayout.h). Empty when not known: datasets
// packed before it was recorded, or of one page.
inline constexpr int kSharedGrid = 16;
struct SharedCells {
    std::vector<bool> cells;  // empty, or kSharedGrid * kSharedGrid

    bool any() const;
    bool at(cv::Size page, cv::Point2f point) const;  // the point's cell is shared
    static cv::Point cellOf(cv::Size page, cv::Point2f point);
    static std::size_t indexOf(cv::Point cell) {  // into `cells`
        return static_cast<std::size_t>(cell.y) * kSharedGrid + static_cast<std::size_t>(cell.x);
    }
};

struct ImageTarget {
    std::string name;                   // trackable name, unique in its dataset
    cv::Size2f physicalSize;            // printed width and height in metres
    PageFeatures page;                  // features in the page picture's pixels
    std::vector<std::uint8_t> picture;  // the page picture, encoded (JPEG or PNG)
    int trackability = -1;              // trackabilityOf the page, 0..100; -1 if not recorded
    SharedCells shared;                 // what it shares with other pages of the dataset
};

struct Dataset {
    std::string name;  // base name of the description file
    std::vector<ImageTarget> targets;

    const ImageTarget* find(std::string_view targetName) const;  // none if no such target
};

inline constexpr std::uint32_t kDatasetVersion = 1;

std::filesystem::path dataFileOf(const std::filesystem::path& description);  // NAME.xml -> NAME.dat
Result<Dataset> loadDataset(
    const std::filesystem::path& description);  // the description and its data file
Result<> saveDataset(const Dataset& dataset,
                     const std::filesystem::path& folder);  // writes NAME.xml, NAME.dat

// A name usable as one file name inside a package folder: not empty, not "." or "..", no
// separators or control characters. Target names become media file names, so both the
// loader and the package builder insist on it.
bool isPlainFileName(std::string_view name);

// One target made from a page picture: the features of its scaled copy and that copy as JPEG.
Result<ImageTarget> makeImageTarget(std::string name, const cv::Mat& picture, float physicalWidth);
cv::Mat decodePicture(const ImageTarget& target);  // BGR page picture; empty if it does not decode

}  // namespace brisklet
