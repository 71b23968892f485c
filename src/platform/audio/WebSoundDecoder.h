#pragma once
// Sound decoded by the browser (decodeAudioData, platform/web/WebSound.js), in its own time:
// MP3 and whatever else the browser plays, resampled to the mixer's rate, as stereo.

#include <map>

#include "platform/audio/SoundDecoder.h"

namespace brisklet {

class WebSoundDecoder final : public SoundDecoder {
public:
    ~WebSoundDecoder() override;
    std::uint64_t start(std::span<const std::uint8_t> bytes, std::string_view locator,
                        ClipSpace space, ClipLoading loading) override;
    std::optional<Result<AudioClip>> finished(std::uint64_t job) override;

private:
    std::uint64_t m_lastJob = 0;
    std::map<std::uint64_t, AudioClip> m_jobs;  // the clips being decoded, without samples
};

}  // namespace brisklet
