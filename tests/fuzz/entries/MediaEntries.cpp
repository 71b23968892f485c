// Picture, video and sound decoding, from files and bytes as packages deliver them.

#include <algorithm>
#include <string>

#include "entries/FuzzEntries.h"
#include "entries/Scratch.h"
#include "platform/audio/AudioClip.h"
#include "platform/log/Log.h"
#include "platform/render/TextureFile.h"
#include "platform/tracking/Dataset.h"
#include "platform/video/VideoDecoder.h"

namespace brisklet::fuzz {

void picture(Input input) {
    const auto path = scratchFolder() / "picture.png";
    writeScratchFile(path, input);
    Log log(Log::Echo::Silent);
    (void)loadTexture(path.string(), log);
    ImageTarget target;
    target.name = "page";
    target.picture.assign(input.begin(), input.end());
    (void)decodePicture(target);
}

void video(Input input) {
    const auto path = scratchFolder() / "video.mp4";
    writeScratchFile(path, input);
    VideoDecoder decoder;
    if (!decoder.open(path.string())) return;
    // The texture is made the picture's size with spare room behind it holding a pattern: the
    // decoder reuses it as it is, so a write past the picture shows in the pattern.
    constexpr std::size_t kSpare = 4096;
    Texture texture(decoder.width(), decoder.height());
    const std::size_t picture = texture.rgba.size();
    texture.rgba.resize(picture + kSpare, 0xA5);
    texture.rgba.resize(picture);
    const std::uint8_t* const buffer = texture.rgba.data();
    for (const int ms : {0, decoder.durationMs() / 2, decoder.durationMs(), 0}) {
        const Result<Decoded> decoded = decoder.decodeAt(ms, texture);
        if (!decoded && decoded.error().find("wrote past its picture") != std::string::npos)
            brokenInvariant("the colour converter wrote past its picture");
        if (texture.rgba.size() != static_cast<std::size_t>(texture.width) * texture.height * 4)
            brokenInvariant("a texture's pixels do not match its size");
        const std::uint8_t* spare = buffer + picture;
        if (texture.rgba.data() == buffer && texture.rgba.size() == picture &&
            !std::all_of(spare, spare + kSpare, [](std::uint8_t b) { return b == 0xA5; }))
            brokenInvariant("a video picture was written past its texture");
        if (!decoded) return;
    }
}

void audio(Input input) {
    // The extension picks the demuxer; without one the bytes are probed.
    for (const char* locator : {"clip.mp3", "clip.wav", "clip"})
        (void)decodeAudioClip(input, locator, ClipSpace::Flat, ClipLoading::Decoded);
}

}  // namespace brisklet::fuzz
