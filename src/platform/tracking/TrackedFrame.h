#pragma once
// What a tracking server hands out: handles for its datasets and their targets, and the one
// frame it publishes per pump. Plain values, no screen object, no camera library type: the
// scene side holds the handles and reads the frame.

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Math.h"
#include "platform/base/Texture.h"

namespace brisklet {

// A dataset of the server; 0 is none. Ids are never reused while the server lives.
struct DataSetId {
    std::uint32_t value = 0;
    constexpr explicit operator bool() const { return value != 0; }
    constexpr auto operator<=>(const DataSetId&) const = default;
};

// One target (printed page) of a loaded dataset; 0 is none. A dataset loaded again gives its
// targets new ids.
struct TargetId {
    std::uint32_t value = 0;
    constexpr explicit operator bool() const { return value != 0; }
    constexpr auto operator<=>(const TargetId&) const = default;
};

enum class TargetStatus { NotFound, Detected, Tracked };

inline constexpr std::array<std::string_view, 3> kTargetStatusNames = {"not found", "detected",
                                                                       "tracked"};
inline std::string_view targetStatusName(TargetStatus status) {
    return kTargetStatusNames[static_cast<std::size_t>(status)];
}

// A page outline in camera pixels (origin at the top left of the camera picture, y down):
// top-left, top-right, bottom-right, bottom-left corner of the page.
using CameraQuad = std::array<Vec2, 4>;

struct TrackedPage {
    TargetId target;
    TargetStatus status = TargetStatus::Detected;  // never NotFound: such pages are not listed
    CameraQuad corners{};
};

// One pump's result. The camera picture is there only while tracking runs with a dataset
// active and the camera shows something; it is made into a texture on the first call of the
// frame, so a frame nobody draws costs no conversion. Pages are those in view, in activation
// order (datasets as activated, targets in dataset order). Several pages can be in view at once
// (an open book's spread): the one nearest the middle of the camera picture is the one the
// learner points at.
struct TrackedFrame {
    std::vector<TrackedPage> pages;
    std::function<TexturePtr()> cameraPicture;  // empty when there is no picture
    Vec2 cameraSize;                            // of the camera picture, pixels; 0 when none

    TexturePtr picture() const { return cameraPicture ? cameraPicture() : nullptr; }
    const TrackedPage* page(TargetId target) const {  // none when that target is not in view
        for (const TrackedPage& p : pages)
            if (p.target == target) return &p;
        return nullptr;
    }
    // The page whose outline's middle lies nearest the middle of the camera picture; none when
    // no page is in view. Ties go to the first listed.
    const TrackedPage* nearestCentre() const {
        const TrackedPage* nearest = nullptr;
        float best = 0;
        for (const TrackedPage& p : pages) {
            const Vec2 middle = (p.corners[0] + p.corners[1] + p.corners[2] + p.corners[3]) * 0.25f;
            const Vec2 off = middle - cameraSize * 0.5f;
            const float distance = off.x * off.x + off.y * off.y;
            if (!nearest || distance < best) {
                nearest = &p;
                best = distance;
            }
        }
        return nearest;
    }
};

}  // namespace brisklet
