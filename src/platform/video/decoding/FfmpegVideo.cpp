// The decoding module's videos: one open file's demuxer, decoder and colour converter, with
// two reusable frames (the picture of the last asked position and one look-ahead frame) and
// the converter's own picture buffer, so playing forward decodes each frame once and allocates
// nothing per frame.

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/video/decoding/DecodingModule.h"
#include "platform/video/decoding/FfmpegStream.h"

extern "C" {
#include <libavutil/mem.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace brisklet {

namespace {

// Our own error codes: the demuxer ran out of data well before the stream's stated length; the
// pictures are in a pixel format the converter cannot read; a picture has a size the player
// cannot show; the converter wrote past its picture.
constexpr int kEndsEarly = FFERRTAG('E', 'a', 'r', 'l');
constexpr int kNoConversion = FFERRTAG('C', 'o', 'n', 'v');
constexpr int kBadSize = FFERRTAG('S', 'i', 'z', 'e');
constexpr int kOverran = FFERRTAG('O', 'v', 'e', 'r');
constexpr AVRational kMilliseconds{1, 1000};

// A picture narrower or lower than this shows nothing a learner could see, and the converter's
// vector code is least tried there.
constexpr int kMinPictureSide = 2;

bool showableSize(int width, int height) {
    return width >= kMinPictureSide && height >= kMinPictureSide &&
           static_cast<std::int64_t>(width) * height <= kMaxTexels;
}

std::string sizeText(int width, int height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

std::string sizeRefusal(int width, int height) {
    return "a picture of " + sizeText(width, height) + " texels cannot be shown (at least " +
           std::to_string(kMinPictureSide) + " a side, at most " + std::to_string(kMaxTexels) +
           " texels)";
}

struct ScalerFreer {
    void operator()(SwsContext* c) const { sws_freeContext(c); }
};

// Where the converter writes a picture. It stores whole blocks of pixels with vector
// instructions, so it writes past the end of a narrow row: every row here starts 64-byte
// aligned and holds whole blocks of 16 pixels, and a guard after the last row proves that the
// converter kept inside. The picture is then copied into the texture, whose rows are exactly
// as wide as the picture.
class ScalerTarget {
public:
    void fit(int width, int height);  // allocates only when the size changes
    std::uint8_t* data() const { return m_bytes.get(); }
    int stride() const { return m_stride; }
    bool guardIntact() const;
    void resetGuard();
    void copyTo(Texture& texture) const;

private:
    static constexpr int kAlign = 64;
    static constexpr int kBlockPixels = 16;
    static constexpr std::size_t kGuardBytes = 4096;
    static constexpr std::uint8_t kGuardByte = 0xA5;

    struct Freer {
        void operator()(std::uint8_t* bytes) const { av_free(bytes); }
    };
    std::size_t rowBytes() const { return static_cast<std::size_t>(m_stride) * m_height; }

    std::unique_ptr<std::uint8_t, Freer> m_bytes;
    int m_width = 0;
    int m_height = 0;
    int m_stride = 0;
};

void ScalerTarget::fit(int width, int height) {
    if (m_bytes && width == m_width && height == m_height) return;
    m_width = width;
    m_height = height;
    m_stride = FFALIGN(FFALIGN(width, kBlockPixels) * 4, kAlign);
    // av_malloc aligns to the widest vector the processor has.
    m_bytes.reset(static_cast<std::uint8_t*>(av_malloc(rowBytes() + kGuardBytes)));
    if (m_bytes) resetGuard();
}

bool ScalerTarget::guardIntact() const {
    const std::uint8_t* guard = m_bytes.get() + rowBytes();
    return std::all_of(guard, guard + kGuardBytes, [](std::uint8_t b) { return b == kGuardByte; });
}

void ScalerTarget::resetGuard() {
    std::memset(m_bytes.get() + rowBytes(), kGuardByte, kGuardBytes);
}

void ScalerTarget::copyTo(Texture& texture) const {
    const auto row = static_cast<std::size_t>(m_width) * 4;
    for (int y = 0; y < m_height; ++y)
        std::memcpy(texture.rgba.data() + row * y, m_bytes.get() + std::size_t{1} * m_stride * y,
                    row);
}

// Where the demuxer and the decoder stand in one open file.
struct OpenFile {
    ffmpeg::FormatPtr format;
    ffmpeg::StreamDecoder decoder;
    ffmpeg::FramePtr shown{av_frame_alloc()};    // picture of the last asked position
    ffmpeg::FramePtr pending{av_frame_alloc()};  // next frame in presentation order, not shown yet
    std::unique_ptr<SwsContext, ScalerFreer> scaler;
    ScalerTarget scaled;
    std::int64_t startTs = 0;
    std::int64_t lengthTs = 0;  // the stream's stated length, 0 when unknown
    std::int64_t frameTs = 1;   // one frame interval
    std::int64_t secondTs = 1;
    std::int64_t shownPts = 0;
    std::int64_t pendingPts = 0;
    bool hasShown = false;
    bool hasPending = false;
    bool atEnd = false;
    bool lost = false;  // a read failed, so where the demuxer stands is unknown
    int durationMs = 0;
    int framesDecoded = 0;
    // What the texture last written holds, so an unchanged position costs nothing.
    const Texture* texture = nullptr;
    std::uint64_t textureVersion = 0;
    std::int64_t texturePts = AV_NOPTS_VALUE;

    AVStream* stream() const { return decoder.stream(); }
    std::int64_t toTs(int ms) const {  // rounded down, so a frame never shows early
        return startTs + av_rescale_q_rnd(ms, kMilliseconds, stream()->time_base, AV_ROUND_DOWN);
    }
    int toMs(std::int64_t ts) const {
        return static_cast<int>(av_rescale_q(ts - startTs, stream()->time_base, kMilliseconds));
    }

    Result<> prepare(int threads);
    void measure();
    bool needsSeek(std::int64_t target) const;
    int seek(std::int64_t target);
    int receivePending();
    int advanceTo(std::int64_t target);
    int endCheck() const;
    int show(Texture& texture);
    int convert(Texture& texture);
    std::string describe(int rc, int ms) const;
};

Result<> OpenFile::prepare(int threads) {
    const int rc = avformat_find_stream_info(format.get(), nullptr);
    if (rc < 0) return Error{ffmpeg::errorText(rc)};
    TRY_VOID(decoder.open(format.get(), AVMEDIA_TYPE_VIDEO, threads, ffmpeg::Damage::Fails));
    const int width = decoder.codec()->width;
    const int height = decoder.codec()->height;
    if (width <= 0 || height <= 0) return Error{"no picture size"};
    if (!showableSize(width, height)) return Error{sizeRefusal(width, height)};
    measure();
    return {};
}

void OpenFile::measure() {
    const AVStream* st = stream();
    startTs = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
    std::int64_t ms = 0;
    if (st->duration > 0) {
        lengthTs = st->duration;
        ms = av_rescale_q(st->duration, st->time_base, kMilliseconds);
    } else if (format->duration > 0) {
        ms = av_rescale_q(format->duration, AV_TIME_BASE_Q, kMilliseconds);
    }
    durationMs = static_cast<int>(std::clamp<std::int64_t>(ms, 0, INT_MAX));
    const AVRational rate = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
    if (rate.num > 0)
        frameTs = std::max<std::int64_t>(1, av_rescale_q(1, av_inv_q(rate), st->time_base));
    secondTs = std::max<std::int64_t>(1, av_rescale_q(1, AVRational{1, 1}, st->time_base));
}

bool OpenFile::needsSeek(std::int64_t target) const {
    if (lost) return true;
    if (hasShown && target < shownPts) return true;
    if ((hasPending && target < pendingPts) || atEnd) return false;
    const std::int64_t reached = hasPending ? pendingPts : hasShown ? shownPts : startTs - 1;
    const AVIndexEntry* key =
        avformat_index_get_entry_from_timestamp(stream(), target, AVSEEK_FLAG_BACKWARD);
    if (key) return key->timestamp > reached;
    return target - reached > secondTs;  // no index: seek only for a long jump
}

int OpenFile::seek(std::int64_t target) {
    // Index times are decoding times, so a key frame found for `target` may show after it;
    // step back until the first decoded frame is at or before the target.
    const std::int64_t tries[] = {target, target - secondTs, INT64_MIN};
    for (std::int64_t at : tries) {
        int rc = avformat_seek_file(format.get(), stream()->index, INT64_MIN, at, at, 0);
        if (rc < 0) return rc;
        decoder.restart();
        av_frame_unref(shown.get());
        av_frame_unref(pending.get());
        hasShown = hasPending = atEnd = lost = false;
        rc = receivePending();
        if (rc == AVERROR_EOF) {
            atEnd = true;
            return 0;
        }
        if (rc < 0 || pendingPts <= target) return rc;
    }
    return 0;
}

int OpenFile::receivePending() {
    const int rc = decoder.receive(pending.get());
    if (rc < 0) return rc;
    const std::int64_t pts = pending->best_effort_timestamp;
    pendingPts = pts != AV_NOPTS_VALUE ? pts : hasShown ? shownPts + frameTs : startTs;
    hasPending = true;
    ++framesDecoded;
    return 0;
}

int OpenFile::advanceTo(std::int64_t target) {
    for (;;) {
        if (!hasPending) {
            if (atEnd) return endCheck();
            const int rc = receivePending();
            if (rc == AVERROR_EOF) atEnd = true;
            if (rc == AVERROR_EOF) continue;
            if (rc < 0) return rc;
        }
        if (hasShown && pendingPts > target) return 0;
        std::swap(shown, pending);
        av_frame_unref(pending.get());
        shownPts = pendingPts;
        hasShown = true;
        hasPending = false;
    }
}

int OpenFile::endCheck() const {
    if (!hasShown) return AVERROR_INVALIDDATA;
    const bool early = lengthTs > 0 && shownPts + 3 * frameTs < startTs + lengthTs;
    return early ? kEndsEarly : 0;
}

// 1 for a new picture in the texture, 0 when it already shows this one, or an error.
int OpenFile::show(Texture& target) {
    if (!hasShown) return 0;
    if (&target == texture && target.version == textureVersion && shownPts == texturePts) return 0;
    if (const int rc = convert(target); rc < 0) return rc;
    target.touch();
    texture = &target;
    textureVersion = target.version;
    texturePts = shownPts;
    return 1;
}

int OpenFile::convert(Texture& target) {
    const AVFrame& f = *shown;
    if (!showableSize(f.width, f.height)) return kBadSize;  // the size may change mid-stream
    const auto format = static_cast<AVPixelFormat>(f.format);
    SwsContext* previous = scaler.release();
    scaler.reset(sws_getCachedContext(previous, f.width, f.height, format, f.width, f.height,
                                      AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!scaler) return kNoConversion;
    if (f.colorspace != AVCOL_SPC_UNSPECIFIED) {
        const int* coefficients = sws_getCoefficients(f.colorspace);
        const int fullRange = f.color_range == AVCOL_RANGE_JPEG ? 1 : 0;
        sws_setColorspaceDetails(scaler.get(), coefficients, fullRange, coefficients, 1, 0, 1 << 16,
                                 1 << 16);
    }
    scaled.fit(f.width, f.height);
    if (!scaled.data()) return AVERROR(ENOMEM);
    std::uint8_t* planes[4] = {scaled.data(), nullptr, nullptr, nullptr};
    const int strides[4] = {scaled.stride(), 0, 0, 0};
    const int rows = sws_scale(scaler.get(), f.data, f.linesize, 0, f.height, planes, strides);
    if (rows < 0) return rows;
    if (!scaled.guardIntact()) {
        scaled.resetGuard();
        return kOverran;
    }
    if (target.width != f.width || target.height != f.height) {
        target.width = f.width;
        target.height = f.height;
        target.rgba.assign(static_cast<std::size_t>(f.width) * f.height * 4, 0);
    }
    scaled.copyTo(target);
    return 0;
}

std::string OpenFile::describe(int rc, int ms) const {
    if (rc == kEndsEarly) {
        return "video data ends at " + std::to_string(toMs(shownPts)) + " ms of " +
               std::to_string(durationMs) + " ms";
    }
    if (rc == kBadSize)
        return sizeRefusal(shown->width, shown->height) + " at " + std::to_string(ms) + " ms";
    if (rc == kOverran)
        return "the colour converter wrote past its picture at " + std::to_string(ms) + " ms";
    if (rc == kNoConversion) {
        const char* name = av_get_pix_fmt_name(static_cast<AVPixelFormat>(shown->format));
        return "cannot convert pictures of pixel format " + std::string(name ? name : "?");
    }
    return "cannot decode video at " + std::to_string(ms) + " ms: " + ffmpeg::errorText(rc);
}

// One open file for a VideoDecoder.
class FfmpegVideo : public VideoFileDecoder {
public:
    OpenFile file;

    int durationMs() const override { return file.durationMs; }
    int width() const override { return file.decoder.codec()->width; }
    int height() const override { return file.decoder.codec()->height; }
    int framesDecoded() const override { return file.framesDecoded; }
    Result<Decoded> decodeAt(int ms, Texture& texture) override;
};

Result<Decoded> FfmpegVideo::decodeAt(int ms, Texture& texture) {
    OpenFile& s = file;
    const std::int64_t target = s.toTs(std::clamp(ms, 0, s.durationMs));
    int rc = s.needsSeek(target) ? s.seek(target) : 0;
    if (rc >= 0) rc = s.advanceTo(target);
    if (rc >= 0) rc = s.show(texture);
    if (rc >= 0) return rc > 0 ? Decoded::NewPicture : Decoded::Unchanged;
    s.lost = rc != kEndsEarly;
    return Error{s.describe(rc, ms)};
}

}  // namespace

namespace ffmpeg {

Result<std::unique_ptr<VideoFileDecoder>> openVideo(const std::string& path, int codecThreads) {
    quietLibraryLog();
    auto video = std::make_unique<FfmpegVideo>();
    // Only plain files and the container formats of lesson videos: a crafted file must not
    // make the demuxer open network addresses or other local files.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", "mov,matroska", 0);
    AVFormatContext* raw = nullptr;
    int rc = avformat_open_input(&raw, ("file:" + path).c_str(), nullptr, &options);
    av_dict_free(&options);
    if (rc < 0) return Error{"cannot open video " + path + ": " + errorText(rc)};
    video->file.format.reset(raw);
    if (Result<> prepared = video->file.prepare(codecThreads); !prepared)
        return Error{"cannot read video " + path + ": " + prepared.error()};
    return std::unique_ptr<VideoFileDecoder>(std::move(video));
}

}  // namespace ffmpeg
}  // namespace brisklet
