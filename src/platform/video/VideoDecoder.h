#pragma once
// Decodes one video file into RGBA textures on demand, through the decoding module (opened on
// the first file; when it cannot be, open fails saying so). Playing forward decodes each frame
// once and allocates nothing per frame. A jump backward, or forward past a key frame, seeks to
// the key frame at or before the position and decodes forward from there. Single-threaded; one
// decoder per open file.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/base/Result.h"
#include "platform/base/Texture.h"

namespace brisklet {

enum class Decoded {
    Unchanged,   // the texture already shows the picture of that position
    NewPicture,  // the texture got a new picture and a new version
};

class VideoFileDecoder;

class VideoDecoder {
public:
    VideoDecoder();
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // Lifetime
    Result<> open(const std::string& path, int codecThreads = 1);  // closed when it fails
    void close();                                                  // back to the closed state
    bool isOpen() const;                                           // a file is open

    // What the file holds
    int durationMs() const;     // whole milliseconds, 0 when closed
    int width() const;          // picture width in texels, 0 when closed
    int height() const;         // picture height in texels, 0 when closed
    int framesDecoded() const;  // frames decoded since open, for tests and benchmarks

    // Puts the picture shown at `ms` (clamped to 0..duration) into `texture`, resizing it; an
    // error when the file is broken or none is open.
    Result<Decoded> decodeAt(int ms, Texture& texture);

private:
    std::unique_ptr<VideoFileDecoder> m_file;
};

}  // namespace brisklet
