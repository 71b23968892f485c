#pragma once
// Inside the decoding module: owning handles for FFmpeg objects and one decoded stream of a
// demuxed input, shared by the video decoder and the sound decoder, and what the module's entry
// gathers. StreamDecoder owns the codec context and one packet; it borrows the format context.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <memory>
#include <string>

#include "platform/video/decoding/DecodingModule.h"

namespace brisklet::ffmpeg {

struct FormatCloser {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct CodecFreer {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFreer {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFreer {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFreer>;
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;

std::string errorText(int code);  // FFmpeg's message for an AVERROR code
void quietLibraryLog();           // FFmpeg's own stderr chatter down to errors (once per process)

// What damaged data in the stream means: an error (a picture would show garbage), or something
// to decode as well as it goes (a sound plays on).
enum class Damage { Fails, Tolerated };

// Reads the packets of one stream and hands out its decoded frames in presentation order.
class StreamDecoder {
public:
    // Picks the best stream of `type` and opens its decoder.
    Result<> open(AVFormatContext* format, AVMediaType type, int threads, Damage damage);
    int receive(AVFrame* frame);  // 0, AVERROR_EOF at the end, or another AVERROR
    void restart();               // after a demuxer seek: drops buffered packets and frames

    AVStream* stream() const { return m_stream; }            // the stream being decoded
    AVCodecContext* codec() const { return m_codec.get(); }  // its decoder (size, format)

private:
    AVFormatContext* m_format = nullptr;
    AVStream* m_stream = nullptr;
    CodecPtr m_codec;
    PacketPtr m_packet;
    Damage m_damage = Damage::Fails;
};

// The module's work (DecodingModule.h says what each does).
Result<std::unique_ptr<VideoFileDecoder>> openVideo(const std::string& path, int codecThreads);
Result<> decodeSound(std::span<const std::uint8_t> bytes, std::string_view fileName,
                     std::vector<float>& stereo, int& sampleRate);
void routeLibraryLog(LibraryLogSink sink);

}  // namespace brisklet::ffmpeg
