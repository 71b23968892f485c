#pragma once
// Sums the playing voices into interleaved stereo float buffers at the mix rate. The app hands
// it one snapshot of its voices per frame; between snapshots the mixer runs each voice on from
// a cursor of its own, so sound stays continuous while the frame clock and the sound clock
// tick apart. Not thread-safe: the output that owns it serialises snapshots and mixing.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace brisklet {

// What one audio source plays, as the app sees it this frame.
struct Voice {
    std::uint64_t id = 0;  // stable for the source's lifetime
    AudioClipPtr clip;
    double time = 0.0;  // seconds into the clip
    bool playing = false;
    float volume = 1.0f;
};

class AudioMixer {
public:
    // A voice whose cursor strays further than this from the app's time follows the app (a seek).
    static constexpr double kResyncSeconds = 0.15;

    void setVoices(
        std::vector<Voice>& voices);  // takes this frame's voices by swapping with the caller's
    void mix(std::span<float> out);   // overwrites out (frames * 2) with the sum
    double cursor(std::uint64_t id) const;  // where the mixer plays a voice, -1 if unknown

private:
    std::vector<Voice> m_voices;
    std::vector<double> m_cursors;  // seconds into each voice's clip, parallel to m_voices
    std::vector<double> m_nextCursors;
};

}  // namespace brisklet
