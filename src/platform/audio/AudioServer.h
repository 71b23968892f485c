#pragma once
// The audio server: decoded sound clips and the sources that play them, their time driven by
// the frame clock, mixed to the sound output. It knows no scene: the audio source node
// (platform/nodes/AudioSource.h) holds a source handle and says whether its object is shown.
//
// A source plays one clip: play continues from the current time, pause keeps it; a clip that
// plays to its end stops and rewinds to 0, or starts again while the source loops. A clip is
// kept while whoever decoded it holds it (until releaseClip) and while a source has it. An
// operation on a handle the server does not know (never given, or released) does nothing and
// reads as nothing: no clip, length 0, time 0, not playing.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/audio/AudioClip.h"
#include "platform/base/Handle.h"
#include "platform/base/Service.h"

namespace brisklet {

using ClipId = Handle<struct ClipTag>;
using SourceId = Handle<struct SourceTag>;

enum class Looping { Off, On };
enum class Audible { No, Yes };

// What a clip is, for the app and its dumps.
struct ClipInfo {
    std::string name;  // the locator's file name, without its extension
    float length = 0;  // seconds
    ClipSpace space = ClipSpace::Flat;
    ClipLoading loading = ClipLoading::Decoded;
};

class AudioServer : public FrameService {
public:
    // Clips. A body that does not decode gives an empty clip (length 0) and an error line in
    // the log: the caller holds a clip either way.
    virtual ClipId decodeClip(std::span<const std::uint8_t> bytes, std::string_view locator,
                              ClipSpace space, ClipLoading loading) = 0;
    virtual void releaseClip(ClipId clip) = 0;  // the decoder's hold; sources keep theirs
    virtual const ClipInfo& clipInfo(ClipId clip) const = 0;

    // Sources
    virtual SourceId createSource() = 0;
    virtual void releaseSource(SourceId source) = 0;
    virtual ClipId clip(SourceId source) const = 0;
    virtual void setClip(SourceId source, ClipId clip) = 0;    // starts stopped at 0; none clears
    virtual float time(SourceId source) const = 0;             // seconds into the clip
    virtual void setTime(SourceId source, float seconds) = 0;  // kept within the clip
    virtual bool isPlaying(SourceId source) const = 0;
    virtual void play(SourceId source) = 0;   // from the current time; nothing without a clip
    virtual void pause(SourceId source) = 0;  // keeps the time
    virtual Looping looping(SourceId source) const = 0;
    virtual void setLooping(SourceId source, Looping looping) = 0;
    virtual float volume(SourceId source) const = 0;
    virtual void setVolume(SourceId source, float volume) = 0;
    // Whether a source is heard while it plays (its object is shown); taken at once.
    virtual void setAudible(SourceId source, Audible audible) = 0;
};

}  // namespace brisklet
