#pragma once
// Sound decoded in its own time: a platform whose decoder cannot answer at once (a browser's)
// starts a job and is asked once a frame whether it is done. The audio server keeps such a
// clip empty and its sources waiting (their time does not run) until the samples are in.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/audio/AudioClip.h"

namespace brisklet {

class SoundDecoder {
public:
    virtual ~SoundDecoder() = default;
    // Starts decoding the bytes (copied); the locator names the clip and its format.
    virtual std::uint64_t start(std::span<const std::uint8_t> bytes, std::string_view locator,
                                ClipSpace space, ClipLoading loading) = 0;
    // Nothing while the job decodes; then the clip, or why it does not decode, once.
    virtual std::optional<Result<AudioClip>> finished(std::uint64_t job) = 0;
};

}  // namespace brisklet
