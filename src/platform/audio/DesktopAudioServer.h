#pragma once
// The desktop audio server: clips decoded with FFmpeg through the decoding module, sources
// advanced once per pump, and the playing, audible ones handed to the sound output (the SDL
// device in the window, silence in headless runs) as one snapshot of voices. Given a sound
// decoder that takes its time (the browser's), a clip is empty until that is done, and its
// sources wait.

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioServer.h"
#include "platform/audio/SoundDecoder.h"

namespace brisklet {

class Log;

class DesktopAudioServer final : public AudioServer {
public:
    DesktopAudioServer(Log& log, std::unique_ptr<AudioOutput> output,
                       std::unique_ptr<SoundDecoder> later = nullptr);
    ~DesktopAudioServer() override;

    ClipId decodeClip(std::span<const std::uint8_t> bytes, std::string_view locator,
                      ClipSpace space, ClipLoading loading) override;
    void releaseClip(ClipId clip) override;
    const ClipInfo& clipInfo(ClipId clip) const override;

    SourceId createSource() override;
    void releaseSource(SourceId source) override;
    ClipId clip(SourceId source) const override;
    void setClip(SourceId source, ClipId clip) override;
    float time(SourceId source) const override;
    void setTime(SourceId source, float seconds) override;
    bool isPlaying(SourceId source) const override;
    void play(SourceId source) override;
    void pause(SourceId source) override;
    Looping looping(SourceId source) const override;
    void setLooping(SourceId source, Looping looping) override;
    float volume(SourceId source) const override;
    void setVolume(SourceId source, float volume) override;
    void setAudible(SourceId source, Audible audible) override;

    void pump(double deltaSeconds) override;
    bool busy() const override;  // a clip is still decoding

private:
    struct Clip {
        std::shared_ptr<const AudioClip> samples;  // shared with the sound thread's voices
        ClipInfo info;
        int holds = 0;                          // the decoder's, and one per source that has it
        std::optional<std::uint64_t> decoding;  // the later decoder's job, until it is done
    };
    struct Source {
        ClipId clip;
        float time = 0;
        bool playing = false;
        Looping looping = Looping::Off;
        float volume = 1.0f;
        Audible audible = Audible::Yes;
    };

    ClipId keep(AudioClip samples, std::optional<std::uint64_t> decoding);  // a new clip held once
    Source* find(SourceId id);
    const Source* find(SourceId id) const;
    const Clip* find(ClipId id) const;
    void hold(ClipId id);
    void drop(ClipId id);
    float lengthOf(const Source& s) const;
    void advance(Source& s, double deltaSeconds);
    void submitVoices();
    void takeDecoded();

    Log& m_log;
    std::unique_ptr<AudioOutput> m_output;
    std::unique_ptr<SoundDecoder> m_later;
    std::uint64_t m_lastClip = 0;
    std::uint64_t m_lastSource = 0;
    std::map<std::uint64_t, Clip> m_clips;
    std::map<std::uint64_t, Source> m_sources;  // advanced in creation order
    std::vector<Voice> m_voices;
};

}  // namespace brisklet
