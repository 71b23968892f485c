/*
 * Keeps a component's sound settings in its own fields until it has a source, and in the audio
 * server from then on. takeSource() makes that move once, handing over clip, looping and volume;
 * afterwards the fields are not updated and the getters ask the server. Reading never takes a
 * source, while a change goes through takeSource() and may.
 */
#include "platform/nodes/AudioSource.h"

#include "platform/engine/Engine.h"
#include "platform/nodes/MediaNodes.h"

namespace brisklet {

// Reads through the getters, because the other's fields are out of date once it has a source.
// m_source is left out, so two components never release the same one.
AudioSource::AudioSource(const AudioSource& other)
    : ComponentOf<AudioSource>(other),
      m_server(other.m_server),  // to name the clip until the copy has its own source
      m_clip(other.clip()),
      m_looping(other.looping()),
      m_volume(other.volume()) {}

AudioSource::~AudioSource() {
    // The lock fails when no source was taken or the engine's nodes are already gone.
    if (auto nodes = m_nodes.lock()) nodes->release(m_source);
}

void AudioSource::onCreate() { takeSource(); }

AudioServer* AudioSource::server() const { return m_source ? m_server : nullptr; }

AudioServer* AudioSource::takeSource() {
    if (m_source) return m_server;
    if (!hasEngine() || !alive()) return nullptr;
    AudioNodes& nodes = engine().require<AudioNodes>();
    m_nodes = nodes.weak_from_this();
    m_server = &nodes.server();
    m_source = nodes.attach(*this);
    m_server->setClip(m_source, m_clip);
    m_server->setLooping(m_source, m_looping);
    m_server->setVolume(m_source, m_volume);
    return m_server;
}

ClipId AudioSource::clip() const { return server() ? m_server->clip(m_source) : m_clip; }

float AudioSource::clipLength() const {
    // Tests m_server and not server(), so a copy without a source can still give its clip's
    // length.
    return m_server ? m_server->clipInfo(clip()).length : 0.0f;
}

float AudioSource::time() const { return server() ? m_server->time(m_source) : 0.0f; }

bool AudioSource::isPlaying() const { return server() && m_server->isPlaying(m_source); }

Looping AudioSource::looping() const { return server() ? m_server->looping(m_source) : m_looping; }

float AudioSource::volume() const { return server() ? m_server->volume(m_source) : m_volume; }

// For example, setVolume(0.5f) outside a live scene leaves 0.5 in m_volume, and takeSource()
// passes it on later.
template <class T>
void AudioSource::change(void (AudioServer::*set)(SourceId, T), T value, T& unplaced) {
    if (AudioServer* s = takeSource())
        (s->*set)(m_source, value);
    else
        unplaced = value;
}

void AudioSource::setClip(ClipId clip) { change(&AudioServer::setClip, clip, m_clip); }

// No field keeps a time, so without a source this call has no effect; play() and pause() behave
// the same way.
void AudioSource::setTime(float seconds) {
    if (AudioServer* s = takeSource()) s->setTime(m_source, seconds);
}

void AudioSource::play() {
    if (AudioServer* s = takeSource()) s->play(m_source);
}

void AudioSource::pause() {
    if (AudioServer* s = takeSource()) s->pause(m_source);
}

void AudioSource::setLooping(Looping looping) {
    change(&AudioServer::setLooping, looping, m_looping);
}

void AudioSource::setVolume(float volume) { change(&AudioServer::setVolume, volume, m_volume); }

void AudioSource::fields(Fields& f) {
    const ClipId c = clip();
    f.value("clip", c && m_server ? nlohmann::json(m_server->clipInfo(c).name) : nullptr);
    f.value("length", clipLength());
    f.value("time", time());
    f.value("isPlaying", isPlaying());
    f.value("loop", looping() == Looping::On);
}

}  // namespace brisklet
