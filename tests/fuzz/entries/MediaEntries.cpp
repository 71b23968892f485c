// Picture, video and sound decoding, from files and bytes as packages deliver them.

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
    Texture texture;
    for (const int ms : {0, decoder.durationMs() / 2, decoder.durationMs(), 0})
        if (!decoder.decodeAt(ms, texture)) return;
}

void audio(Input input) {
    // The extension picks the demuxer; without one the bytes are probed.
    for (const char* locator : {"clip.mp3", "clip.wav", "clip"})
        (void)decodeAudioClip(input, locator, ClipSpace::Flat, ClipLoading::Decoded);
}

}  // namespace brisklet::fuzz
