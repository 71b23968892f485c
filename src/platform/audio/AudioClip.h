#pragma once
// A decoded sound: interleaved float samples at one sample rate, shared read-only by the audio
// server and the mixer on the sound thread. Clips decoded from bytes are stereo at their file's
// sample rate: decoding does not resample, the mixer does as it plays.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Result.h"

namespace brisklet {

enum class ClipSpace { Flat, Positional };     // 2D sound, or placed in the 3D scene
enum class ClipLoading { Decoded, Streamed };  // how the clip was asked to load

struct AudioClip {
    std::string name;
    int channels = 2;
    int sampleRate = 48000;
    std::vector<float> samples;  // frames * channels, interleaved
    ClipSpace space = ClipSpace::Flat;
    ClipLoading loading = ClipLoading::Decoded;

    std::size_t frames() const {  // samples per channel
        return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
    }
    float length() const {  // seconds
        return sampleRate > 0 ? static_cast<float>(static_cast<double>(frames()) / sampleRate)
                              : 0.0f;
    }
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

constexpr int kMixSampleRate = 48000;  // the mixer's and the sound output's rate
constexpr int kMixChannels = 2;        // every decoded clip's and the mixer's

// The clip's name for a locator: its file name without the extension ("?" and "#" parts off).
std::string clipName(std::string_view locator);

// Decodes a whole sound file held in memory, or says why it does not decode. The format comes
// from the locator's extension (".mp3", ".wav"), otherwise from the bytes. The clip is named
// after the locator's file name.
Result<AudioClip> decodeAudioClip(std::span<const std::uint8_t> bytes, std::string_view locator,
                                  ClipSpace space, ClipLoading loading);

}  // namespace brisklet
