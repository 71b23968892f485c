#pragma once
// The audio source component, as a scene sees it: one source of the audio server
// (platform/audio/AudioServer.h says how a source plays its clip), heard only while its object
// is shown. The source is taken from the server when the component is created in a live scene,
// or on its first change there; until then it reads as holding nothing. A copy has the same
// clip, looping and volume, stopped at 0.

#include <memory>

#include "platform/audio/AudioServer.h"
#include "platform/engine/Component.h"

namespace brisklet {

class AudioNodes;

class AudioSource : public ComponentOf<AudioSource> {
public:
    static constexpr std::string_view kTypeName = "AudioSource";

    AudioSource() = default;
    AudioSource(const AudioSource& other);
    ~AudioSource() override;  // gives its source back

    ClipId clip() const;
    void setClip(ClipId clip);    // a new clip starts stopped at 0; none clears it
    float clipLength() const;     // seconds, 0 without a clip
    float time() const;           // seconds into the clip
    void setTime(float seconds);  // kept within the clip
    bool isPlaying() const;
    void play();   // from the current time; nothing without a clip
    void pause();  // keeps the time
    Looping looping() const;
    void setLooping(Looping looping);
    float volume() const;
    void setVolume(float volume);

    SourceId source() const { return m_source; }
    void onCreate() override;
    void fields(Fields& f) override;

private:
    AudioServer* server() const;  // once it has its source
    AudioServer* takeSource();    // in a live scene: its source, taken on first use
    // A setting given to the source, or kept for it until it has one.
    template <class T>
    void change(void (AudioServer::*set)(SourceId, T), T value, T& unplaced);

    std::weak_ptr<AudioNodes> m_nodes;  // the engine's, while it lasts
    AudioServer* m_server = nullptr;    // reads its source, or names a copy's clip
    SourceId m_source;
    // A copy's settings, handed to its source when it takes one.
    ClipId m_clip;
    Looping m_looping = Looping::Off;
    float m_volume = 1.0f;
};

}  // namespace brisklet
