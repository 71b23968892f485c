// The decoding module's sounds: a whole file held in memory, read by the demuxer through a
// custom I/O context and resampled into interleaved stereo float at its own rate.

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

#include "platform/audio/AudioClip.h"
#include "platform/video/decoding/FfmpegStream.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace brisklet {

namespace {

// The body of a fetch, read by the demuxer through a custom I/O context.
struct MemoryInput {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
};

int readMemory(void* opaque, std::uint8_t* buffer, int size) {
    auto& in = *static_cast<MemoryInput*>(opaque);
    const std::size_t n =
        std::min<std::size_t>(static_cast<std::size_t>(size), in.bytes.size() - in.at);
    if (n == 0) return AVERROR_EOF;
    std::memcpy(buffer, in.bytes.data() + in.at, n);
    in.at += n;
    return static_cast<int>(n);
}

std::int64_t seekMemory(void* opaque, std::int64_t offset, int whence) {
    auto& in = *static_cast<MemoryInput*>(opaque);
    const auto size = static_cast<std::int64_t>(in.bytes.size());
    if (whence & AVSEEK_SIZE) return size;
    whence &= ~AVSEEK_FORCE;
    const std::int64_t base = whence == SEEK_CUR   ? static_cast<std::int64_t>(in.at)
                              : whence == SEEK_END ? size
                                                   : 0;
    const std::int64_t to = base + offset;
    if (to < 0 || to > size) return AVERROR(EINVAL);
    in.at = static_cast<std::size_t>(to);
    return to;
}

struct IoFreer {
    void operator()(AVIOContext* c) const {
        av_freep(&c->buffer);  // the context may have replaced the buffer it was given
        avio_context_free(&c);
    }
};
struct ResamplerFreer {
    void operator()(SwrContext* c) const { swr_free(&c); }
};

const AVInputFormat* formatFor(std::string_view fileName) {
    std::string ext = std::filesystem::path(fileName).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == ".mp3") return av_find_input_format("mp3");
    if (ext == ".wav") return av_find_input_format("wav");
    return nullptr;
}

// The input side the resampler was set up for; a frame of any other shape needs a new one.
struct InputShape {
    AVChannelLayout layout{};
    int sampleRate = 0;
    int format = AV_SAMPLE_FMT_NONE;

    InputShape() = default;
    InputShape(const InputShape&) = delete;
    InputShape& operator=(const InputShape&) = delete;
    ~InputShape() { av_channel_layout_uninit(&layout); }

    bool matches(const AVFrame& frame) const {
        return frame.sample_rate == sampleRate && frame.format == format &&
               av_channel_layout_compare(&frame.ch_layout, &layout) == 0;
    }
};

// Decodes one audio stream into interleaved stereo float at the rate of its first frame, set
// once; a later frame of another shape is converted to it.
class ClipDecoder {
public:
    explicit ClipDecoder(std::span<const std::uint8_t> bytes) : m_input{bytes} {}
    Result<> decode(const AVInputFormat* format, std::vector<float>& out);
    int rate() const { return m_rate; }  // the clip's: its first frame's

private:
    Result<> open(const AVInputFormat* format);
    int convert(const AVFrame* frame, std::vector<float>& out);
    int configure(const AVFrame& frame, std::vector<float>& out);
    void reserve(std::vector<float>& out) const;

    MemoryInput m_input;
    std::unique_ptr<AVIOContext, IoFreer> m_io;  // outlives m_format, which reads through it
    ffmpeg::FormatPtr m_format;
    ffmpeg::StreamDecoder m_decoder;
    std::unique_ptr<SwrContext, ResamplerFreer> m_resampler;
    InputShape m_shape;
    int m_rate = 0;
    std::string m_refusal;  // why a frame's shape was refused, when it was
};

Result<> ClipDecoder::open(const AVInputFormat* format) {
    constexpr int kBufferSize = 32 * 1024;
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(kBufferSize));
    if (buffer) {
        m_io.reset(
            avio_alloc_context(buffer, kBufferSize, 0, &m_input, readMemory, nullptr, seekMemory));
    }
    if (!m_io) {
        av_free(buffer);
        return Error{"out of memory"};
    }
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw) return Error{"out of memory"};
    raw->pb = m_io.get();
    // Sound containers only: none of these opens further files or addresses.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "format_whitelist", "mp3,wav,ogg,flac,mov,aac", 0);
    int rc = avformat_open_input(&raw, "", format, &options);
    av_dict_free(&options);
    if (rc < 0) return Error{ffmpeg::errorText(rc)};
    m_format.reset(raw);
    rc = avformat_find_stream_info(raw, nullptr);
    if (rc < 0) return Error{ffmpeg::errorText(rc)};
    return m_decoder.open(raw, AVMEDIA_TYPE_AUDIO, 1, ffmpeg::Damage::Tolerated);
}

Result<> ClipDecoder::decode(const AVInputFormat* format, std::vector<float>& out) {
    TRY_VOID(open(format));
    ffmpeg::FramePtr frame(av_frame_alloc());
    // A packet the decoder refuses is skipped; a run of them means the body is not audio.
    int damagedInARow = 0;
    for (;;) {
        int rc = m_decoder.receive(frame.get());
        if (rc == AVERROR_EOF) break;
        if (rc == AVERROR_INVALIDDATA && ++damagedInARow < 64) continue;
        if (rc >= 0) rc = convert(frame.get(), out);
        if (rc < 0) return Error{m_refusal.empty() ? ffmpeg::errorText(rc) : m_refusal};
        damagedInARow = 0;
    }
    while (m_resampler && convert(nullptr, out) > 0) {
    }
    if (out.empty()) return Error{"no audio in the data"};
    return {};
}

// Appends the resampled frame (or, for nullptr, what the resampler still holds); returns the
// number of frames appended or an AVERROR.
int ClipDecoder::convert(const AVFrame* frame, std::vector<float>& out) {
    if (frame && (!m_resampler || !m_shape.matches(*frame))) {
        // A stream may switch channel count or rate between frames (concatenated MP3s do):
        // what the old set-up holds is drained before the new shape is read.
        if (m_resampler) {
            while (convert(nullptr, out) > 0) {
            }
        }
        if (int rc = configure(*frame, out); rc < 0) return rc;
    }
    const int inFrames = frame ? frame->nb_samples : 0;
    const int room = swr_get_out_samples(m_resampler.get(), inFrames);
    if (room <= 0) return room;
    const std::size_t had = out.size();
    out.resize(had + static_cast<std::size_t>(room) * kMixChannels);
    auto* target = reinterpret_cast<std::uint8_t*>(out.data() + had);
    const int got = swr_convert(
        m_resampler.get(), &target, room,
        frame ? const_cast<const std::uint8_t**>(frame->extended_data) : nullptr, inFrames);
    out.resize(had + static_cast<std::size_t>(std::max(got, 0)) * kMixChannels);
    return got;
}

// Room for the whole sound at the clip's rate. The stated length is only a hint: a crafted
// header may claim days.
void ClipDecoder::reserve(std::vector<float>& out) const {
    if (m_format->duration <= 0) return;
    const std::int64_t most = std::int64_t{m_rate} * 120;
    const auto frames = av_rescale(m_format->duration, m_rate, AV_TIME_BASE);
    out.reserve(static_cast<std::size_t>(std::min(frames + 4096, most)) * kMixChannels);
}

int ClipDecoder::configure(const AVFrame& frame, std::vector<float>& out) {
    m_resampler.reset();
    // A header may claim any rate; resampling from a gigahertz takes seconds per frame.
    constexpr int kMostSampleRate = 768'000;
    if (frame.sample_rate <= 0 || frame.sample_rate > kMostSampleRate) {
        m_refusal = "unsupported sample rate " + std::to_string(frame.sample_rate) + " Hz";
        return AVERROR(EINVAL);
    }
    AVChannelLayout in{};
    int rc = av_channel_layout_copy(&in, &frame.ch_layout);
    if (rc < 0) return rc;
    if (in.order == AV_CHANNEL_ORDER_UNSPEC) {
        const int channels = in.nb_channels;
        av_channel_layout_uninit(&in);
        av_channel_layout_default(&in, channels);
    }
    if (m_rate == 0) {  // the first frame's rate is the clip's
        m_rate = frame.sample_rate;
        reserve(out);
    }
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    SwrContext* raw = nullptr;
    rc = swr_alloc_set_opts2(&raw, &stereo, AV_SAMPLE_FMT_FLT, m_rate, &in,
                             static_cast<AVSampleFormat>(frame.format), frame.sample_rate, 0,
                             nullptr);
    av_channel_layout_uninit(&in);
    m_resampler.reset(raw);
    if (rc >= 0) rc = swr_init(raw);
    if (rc < 0) {
        m_resampler.reset();
        return rc;
    }
    av_channel_layout_uninit(&m_shape.layout);
    rc = av_channel_layout_copy(&m_shape.layout, &frame.ch_layout);
    m_shape.sampleRate = frame.sample_rate;
    m_shape.format = frame.format;
    return rc;
}

}  // namespace

namespace ffmpeg {

Result<> decodeSound(std::span<const std::uint8_t> bytes, std::string_view fileName,
                     std::vector<float>& stereo, int& sampleRate) {
    quietLibraryLog();
    ClipDecoder decoder(bytes);
    Result<> decoded = decoder.decode(formatFor(fileName), stereo);
    if (decoder.rate() > 0) sampleRate = decoder.rate();
    return decoded;
}

}  // namespace ffmpeg
}  // namespace brisklet
