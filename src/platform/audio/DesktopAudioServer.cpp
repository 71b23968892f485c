/*
 * Plays clips through sources against the frame clock, keeping both in maps keyed by numbers that
 * count up from 1, so handle 0 finds nothing. A clip is stored as soon as its decoding is asked
 * for, with or without samples, and stays while its count of holds is above zero; a source names
 * its clip by handle and adds a hold of its own. A pump collects finished decodings, then moves
 * the playing sources on, then hands the output a full list of voices. Some lookups of a source's
 * clip go unchecked, which relies on each hold being dropped just once.
 */
#include "platform/audio/DesktopAudioServer.h"

#include <algorithm>
#include <cmath>

#include "platform/log/Log.h"

namespace brisklet {

DesktopAudioServer::DesktopAudioServer(Log& log, std::unique_ptr<AudioOutput> output,
                                       std::unique_ptr<SoundDecoder> later)
    : m_log(log), m_output(std::move(output)), m_later(std::move(later)) {}

DesktopAudioServer::~DesktopAudioServer() = default;

// --- clips ---

namespace {

// A clip without samples: one that does not decode, or does not yet.
AudioClip emptyClip(std::string_view locator, ClipSpace space, ClipLoading loading) {
    AudioClip empty;
    empty.name = clipName(locator);
    empty.space = space;
    empty.loading = loading;
    return empty;
}

}  // namespace

ClipId DesktopAudioServer::decodeClip(std::span<const std::uint8_t> bytes, std::string_view locator,
                                      ClipSpace space, ClipLoading loading) {
    // With a later decoder the caller gets its handle at once, on a clip of length 0 that carries
    // the job number; takeDecoded puts the samples in during a later pump.
    if (m_later)
        return keep(emptyClip(locator, space, loading),
                    m_later->start(bytes, locator, space, loading));
    Result<AudioClip> decoded = decodeAudioClip(bytes, locator, space, loading);
    if (!decoded) {
        m_log.error("cannot decode audio " + std::string(locator) + ": " + decoded.error());
        // Replaces the error with a value, so the value() below holds for both outcomes.
        decoded = emptyClip(locator, space, loading);
    }
    return keep(std::move(decoded).value(), std::nullopt);
}

ClipId DesktopAudioServer::keep(AudioClip samples, std::optional<std::uint64_t> decoding) {
    const ClipId id{++m_lastClip};
    Clip& clip = m_clips[id.value];
    clip.samples = std::make_shared<const AudioClip>(std::move(samples));
    // Read back from the stored clip, since the argument has been moved from.
    clip.info = {clip.samples->name, clip.samples->length(), clip.samples->space,
                 clip.samples->loading};
    clip.holds = 1;
    clip.decoding = decoding;
    return id;
}

void DesktopAudioServer::releaseClip(ClipId clip) { drop(clip); }

const DesktopAudioServer::Clip* DesktopAudioServer::find(ClipId id) const {
    return findHandle(m_clips, id);
}

const ClipInfo& DesktopAudioServer::clipInfo(ClipId clip) const {
    // Outlives the call, because the result is a reference. One to a known clip stays good while
    // that clip is held, as map entries do not move when others come or go.
    static const ClipInfo none;
    const Clip* c = find(clip);
    return c ? c->info : none;
}

void DesktopAudioServer::hold(ClipId id) {
    if (Clip* c = findHandle(m_clips, id)) ++c->holds;
}

void DesktopAudioServer::drop(ClipId id) {
    auto it = m_clips.find(id.value);
    // The last hold takes the clip out of the map. Voices already submitted share the samples, so
    // the sound thread can finish with them.
    if (it != m_clips.end() && --it->second.holds <= 0) m_clips.erase(it);
}

// --- sources ---

SourceId DesktopAudioServer::createSource() {
    const SourceId id{++m_lastSource};
    m_sources[id.value];
    return id;
}

void DesktopAudioServer::releaseSource(SourceId source) {
    auto it = m_sources.find(source.value);
    if (it == m_sources.end()) return;
    // Worked out before the erase, which ends the iterator's life.
    const bool heard = it->second.playing && it->second.audible == Audible::Yes;
    drop(it->second.clip);
    m_sources.erase(it);
    if (heard) submitVoices();  // a source that is gone is silent from now on
}

DesktopAudioServer::Source* DesktopAudioServer::find(SourceId id) {
    return findHandle(m_sources, id);
}

const DesktopAudioServer::Source* DesktopAudioServer::find(SourceId id) const {
    return findHandle(m_sources, id);
}

ClipId DesktopAudioServer::clip(SourceId source) const {
    const Source* s = find(source);
    return s ? s->clip : ClipId{};
}

void DesktopAudioServer::setClip(SourceId source, ClipId clip) {
    Source* s = find(source);
    if (!s) return;
    if (!find(clip)) clip = {};  // an unknown clip clears the source
    // Hold before drop: when the source already has this clip and the only hold on it, the count
    // goes 1, 2, 1. The other way round it would reach 0, and the source would be left naming an
    // erased clip.
    hold(clip);
    drop(s->clip);
    s->clip = clip;
    s->time = 0;
    s->playing = false;
}

float DesktopAudioServer::lengthOf(const Source& s) const {
    const Clip* c = find(s.clip);
    return c ? c->samples->length() : 0.0f;
}

float DesktopAudioServer::time(SourceId source) const {
    const Source* s = find(source);
    return s ? s->time : 0.0f;
}

void DesktopAudioServer::setTime(SourceId source, float seconds) {
    // Without a clip, or while it still decodes, the length is 0 and so every time becomes 0. A
    // playing source set to the very end finishes at the next pump.
    if (Source* s = find(source)) s->time = std::clamp(seconds, 0.0f, lengthOf(*s));
}

bool DesktopAudioServer::isPlaying(SourceId source) const {
    const Source* s = find(source);
    return s && s->playing;
}

void DesktopAudioServer::play(SourceId source) {
    // Only the flag changes here, as in pause; the output learns of it when the voices are next
    // submitted.
    if (Source* s = find(source); s && s->clip) s->playing = true;
}

void DesktopAudioServer::pause(SourceId source) {
    if (Source* s = find(source)) s->playing = false;
}

Looping DesktopAudioServer::looping(SourceId source) const {
    const Source* s = find(source);
    return s ? s->looping : Looping::Off;
}

void DesktopAudioServer::setLooping(SourceId source, Looping looping) {
    if (Source* s = find(source)) s->looping = looping;
}

float DesktopAudioServer::volume(SourceId source) const {
    const Source* s = find(source);
    return s ? s->volume : 0.0f;
}

void DesktopAudioServer::setVolume(SourceId source, float volume) {
    if (Source* s = find(source)) s->volume = volume;
}

void DesktopAudioServer::setAudible(SourceId source, Audible audible) {
    Source* s = find(source);
    if (!s || s->audible == audible) return;
    s->audible = audible;
    // The pump has handed this frame's voices over already; a source shown or hidden since
    // is heard or silenced in this frame, not the next.
    if (s->playing) submitVoices();
}

// --- the frame ---

void DesktopAudioServer::advance(Source& s, double deltaSeconds) {
    // A clip still decoding has length 0, so without this wait the source would count as finished
    // on its first frame.
    if (!s.playing || !s.clip || find(s.clip)->decoding) return;  // decoding: it waits
    const float length = lengthOf(s);
    s.time = static_cast<float>(s.time + deltaSeconds);
    if (s.time < length) return;
    if (s.looping == Looping::On && length > 0) {
        // Keeps the overshoot so that a loop does not drift: in a clip of 2 s, 1.9 plus 0.25 gives
        // 2.15 and goes on from 0.15. Length 0 must take the other branch, since fmod by zero is
        // not a number; a clip that failed to decode therefore stops here, looping or not.
        s.time = std::fmod(s.time, length);
    } else {
        s.time = 0;
        s.playing = false;
    }
}

void DesktopAudioServer::pump(double deltaSeconds) {
    // Comes first so that a source whose samples have just arrived moves, and is submitted with
    // them, in this same frame.
    takeDecoded();
    for (auto& [id, source] : m_sources) advance(source, deltaSeconds);
    submitVoices();
}

void DesktopAudioServer::takeDecoded() {
    for (auto& [id, clip] : m_clips) {
        if (!clip.decoding) continue;
        // m_later is not null here: a clip has a job number only when decodeClip had a later
        // decoder to start it with.
        std::optional<Result<AudioClip>> done = m_later->finished(*clip.decoding);
        if (!done) continue;
        // The decoder gives its outcome once, so the job is cleared for a failure too. That clip
        // keeps its empty samples, and its sources stop waiting.
        clip.decoding.reset();
        if (!*done) {
            m_log.error("cannot decode audio " + clip.info.name + ": " + done->error());
            continue;
        }
        // A new object rather than a change to the old one, which voices on the sound thread may
        // still share.
        clip.samples = std::make_shared<const AudioClip>(std::move(*done).value());
        clip.info.length = clip.samples->length();
    }
}

// Turns false only once a pump has taken the last outcome, not at the moment the decoder is done.
bool DesktopAudioServer::busy() const {
    return std::any_of(m_clips.begin(), m_clips.end(),
                       [](const auto& clip) { return clip.second.decoding.has_value(); });
}

// Sends the whole set each time, even an empty one, so a source left out falls silent. One whose
// clip still decodes is included, with empty samples and an unmoved time.
void DesktopAudioServer::submitVoices() {
    m_voices.clear();
    for (const auto& [id, s] : m_sources)
        if (s.playing && s.audible == Audible::Yes)
            m_voices.push_back({id, find(s.clip)->samples, s.time, true, s.volume});
    m_output->submit(m_voices);
}

}  // namespace brisklet
