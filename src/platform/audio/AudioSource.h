#pragma once
// The audio source component: plays one clip, its time driven by the frame clock. Play
// continues from the current time, pause keeps it; a clip that plays to its end stops and
// rewinds to 0 (looping off, the only mode the app uses). The audio service advances every
// live source once per frame and hands what is playing to the sound output.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioOutput.h"
#include "platform/base/Service.h"
#include "platform/engine/Component.h"

namespace brisklet {

class AudioSource : public ComponentOf<AudioSource> {
public:
    static constexpr std::string_view kTypeName = "AudioSource";

    AudioSource();
    AudioSource(const AudioSource& other);

    AudioClipPtr clip() const { return m_clip; }
    void setClip(AudioClipPtr clip);       // a new clip starts stopped at 0; nullptr clears it
    float time() const { return m_time; }  // seconds into the clip
    void setTime(float seconds);           // kept within the clip
    bool isPlaying() const { return m_playing; }
    void play();   // from the current time; nothing without a clip
    void pause();  // keeps the time
    bool loop = false;
    float volume = 1.0f;

    std::uint64_t id() const { return m_id; }
    void advance(double deltaSeconds);  // the audio service's, once per frame
    void onCreate() override;
    void fields(Fields& f) override;

private:
    void ensureRegistered();

    AudioClipPtr m_clip;
    bool m_registered = false;
    float m_time = 0;
    bool m_playing = false;
    std::uint64_t m_id;
};

// Advances every live audio source each frame and submits the playing ones to the output.
class AudioService : public FrameService {
public:
    explicit AudioService(std::unique_ptr<AudioOutput> output) : m_output(std::move(output)) {}
    void add(AudioSource& source);
    void pump(double deltaSeconds) override;

private:
    std::unique_ptr<AudioOutput> m_output;
    std::vector<Ref<AudioSource>> m_sources;
    std::vector<Voice> m_voices;
};

}  // namespace brisklet
