#pragma once
// The decoding module's face: video files and sound clips decoded through FFmpeg, built as a
// shared module of its own (libbrisklet_decoding.so) that the app opens on the first video
// opened or clip decoded (platform/video/Decoding.h), so that a start that plays nothing loads
// none of FFmpeg and the many codec libraries it needs.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Result.h"
#include "platform/base/Texture.h"
#include "platform/video/VideoDecoder.h"

namespace brisklet {

// One open video file, decoded by the module for a VideoDecoder.
class VideoFileDecoder {
public:
    virtual ~VideoFileDecoder() = default;
    virtual int durationMs() const = 0;                              // whole milliseconds
    virtual int width() const = 0;                                   // picture width in texels
    virtual int height() const = 0;                                  // picture height in texels
    virtual int framesDecoded() const = 0;                           // since the file was opened
    virtual Result<Decoded> decodeAt(int ms, Texture& texture) = 0;  // as VideoDecoder's
};

// Where the module's FFmpeg messages go: whole lines, `error` for FFmpeg's errors.
using LibraryLogSink = void (*)(bool error, std::string_view line);

struct DecodingModule {
    // A video file opened with `codecThreads` decoder threads.
    Result<std::unique_ptr<VideoFileDecoder>> (*openVideo)(const std::string& path,
                                                           int codecThreads);
    // A whole sound file held in memory, appended to `stereo` as interleaved stereo float at
    // its first frame's rate, which `sampleRate` gets once known. The format comes from the
    // extension of `fileName` (".mp3", ".wav"), otherwise from the bytes.
    Result<> (*decodeSound)(std::span<const std::uint8_t> bytes, std::string_view fileName,
                            std::vector<float>& stereo, int& sampleRate);
    // FFmpeg's messages to `sink` from now on, down to its warnings; nullptr: back to FFmpeg's
    // own printing on stderr, errors only.
    void (*routeLibraryLog)(LibraryLogSink sink);
};

inline constexpr const char* kDecodingModuleEntry = "brisklet_decoding_module";

}  // namespace brisklet
