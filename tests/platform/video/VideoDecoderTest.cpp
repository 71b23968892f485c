#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>

#include "ResultAssert.h"
#include "platform/video/TestMedia.h"
#include "platform/video/VideoDecoder.h"

namespace brisklet {
namespace {

namespace fs = std::filesystem;
using Rgb = std::array<int, 3>;

// colours.mp4 shows one colour per second.
constexpr std::array<Rgb, 5> kSecondColours{
    {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}, {0, 0, 0}}};

fs::path colours() { return test::testMediaDir() / "colours.mp4"; }

// Which second's colour the texture's centre shows, -1 when it matches none.
int secondShown(const Texture& t) {
    const std::uint8_t* p = t.pixel(t.width / 2, t.height / 2);
    for (std::size_t i = 0; i < kSecondColours.size(); ++i) {
        const Rgb& c = kSecondColours[i];
        // Close enough that colours decoded with the wrong matrix or range do not pass.
        if (std::abs(p[0] - c[0]) < 12 && std::abs(p[1] - c[1]) < 12 &&
            std::abs(p[2] - c[2]) < 12 && p[3] == 255)
            return static_cast<int>(i);
    }
    return -1;
}

// A copy of colours.mp4 in the media folder with the bytes changed by `damage`.
template <typename Damage>
fs::path damagedCopy(const std::string& name, Damage damage) {
    auto bytes = test::readBytes(colours());
    damage(bytes);
    const fs::path path = test::testMediaDir() / name;
    test::writeBytes(path, bytes);
    return path;
}

std::size_t bigEndian32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return (std::size_t{b[at]} << 24) | (std::size_t{b[at + 1]} << 16) |
           (std::size_t{b[at + 2]} << 8) | b[at + 3];
}

// Offset and size of the media data box, found among the file's top-level boxes.
std::pair<std::size_t, std::size_t> mediaData(const std::vector<std::uint8_t>& bytes) {
    std::size_t at = 0;
    while (at + 8 <= bytes.size()) {
        const std::size_t size = bigEndian32(bytes, at);
        if (std::string(bytes.begin() + at + 4, bytes.begin() + at + 8) == "mdat")
            return {at, size};
        if (size < 8) break;
        at += size;
    }
    return {0, 0};
}

// Where each key frame (an IDR picture) starts: the samples are length-prefixed NAL units laid
// one after another in the media data.
std::vector<std::size_t> keyFrameOffsets(const std::vector<std::uint8_t>& bytes) {
    const auto [at, size] = mediaData(bytes);
    std::vector<std::size_t> offsets;
    for (std::size_t nal = at + 8; nal + 5 <= at + size;) {
        if ((bytes[nal + 4] & 0x1F) == 5) offsets.push_back(nal);
        nal += 4 + bigEndian32(bytes, nal);
    }
    return offsets;
}

TEST(VideoDecoder, MeasuresTheFile) {
    VideoDecoder decoder;
    ASSERT_TRUE(test::succeeded(decoder.open(colours().string())));
    EXPECT_TRUE(decoder.isOpen());
    EXPECT_EQ(decoder.durationMs(), 5000);
    EXPECT_EQ(decoder.width(), 96);
    EXPECT_EQ(decoder.height(), 64);
    decoder.close();
    EXPECT_FALSE(decoder.isOpen());
    EXPECT_EQ(decoder.durationMs(), 0);
}

TEST(VideoDecoder, ShowsThePictureOfEachPositionInAnyOrder) {
    // Forward steps, jumps across key frames (every 2 s), backward seeks, both ends, and
    // positions outside the video, which are clamped; in standard and in full-range HD colour.
    struct Case {
        int ms;
        int second;
    };
    const Case cases[] = {{0, 0},    {999, 0},  {1000, 1},  {2500, 2}, {1999, 1}, {2000, 2},
                          {1960, 1}, {4000, 4}, {0, 0},     {3999, 3}, {5000, 4}, {4999, 4},
                          {-20, 0},  {1040, 1}, {99999, 4}, {3000, 3}};
    for (const char* file : {"colours.mp4", "colours709.mp4"}) {
        VideoDecoder decoder;
        ASSERT_TRUE(test::succeeded(decoder.open((test::testMediaDir() / file).string())));
        Texture texture;
        for (const Case& c : cases) {
            ASSERT_TRUE(test::succeeded(decoder.decodeAt(c.ms, texture)));
            ASSERT_EQ(texture.width, 96);
            ASSERT_EQ(texture.height, 64);
            EXPECT_EQ(secondShown(texture), c.second) << file << " at " << c.ms << " ms";
        }
    }
}

TEST(VideoDecoder, PlaysForwardDecodingEachFrameOnceAndBumpsTheVersionPerPicture) {
    VideoDecoder decoder;
    ASSERT_TRUE(test::succeeded(decoder.open(colours().string())));
    Texture texture;
    int pictures = 0;
    // 20 ms steps at 25 frames a second: every other step shows a new frame.
    for (int ms = 0; ms <= 5000; ms += 20) {
        const Result<Decoded> r = decoder.decodeAt(ms, texture);
        ASSERT_TRUE(test::succeeded(r));
        if (*r == Decoded::NewPicture) ++pictures;
    }
    EXPECT_EQ(pictures, 125);
    EXPECT_EQ(texture.version, 125u);
    EXPECT_EQ(decoder.framesDecoded(), 125);

    // The same position again changes nothing; another texture still gets the picture.
    EXPECT_EQ(decoder.decodeAt(5000, texture).valueOr(Decoded::NewPicture), Decoded::Unchanged);
    EXPECT_EQ(texture.version, 125u);
    Texture other;
    EXPECT_EQ(decoder.decodeAt(5000, other).valueOr(Decoded::Unchanged), Decoded::NewPicture);
    EXPECT_EQ(secondShown(other), 4);
}

TEST(VideoDecoder, AJumpDecodesFromTheNearestKeyFrame) {
    VideoDecoder decoder;
    ASSERT_TRUE(test::succeeded(decoder.open(colours().string())));
    Texture texture;
    ASSERT_EQ(decoder.decodeAt(4500, texture).valueOr(Decoded::Unchanged), Decoded::NewPicture);
    EXPECT_EQ(secondShown(texture), 4);
    // From the key frame at 4 s: about 13 frames, not the 113 before 4.5 s.
    EXPECT_LE(decoder.framesDecoded(), 20);

    const int before = decoder.framesDecoded();
    ASSERT_EQ(decoder.decodeAt(2100, texture).valueOr(Decoded::Unchanged), Decoded::NewPicture);
    EXPECT_EQ(secondShown(texture), 2);
    EXPECT_LE(decoder.framesDecoded() - before, 10);
}

// One red video of each width from 1 to 32 (scripts/make-narrow-videos), made once.
const fs::path& narrowVideos() {
    static const fs::path folder = [] {
        const fs::path made = test::testMediaDir() / "narrow";
        const std::string script = BRISKLET_SOURCE_DIR "/scripts/make-narrow-videos";
        if (test::runProgram({"bash", script, made.string()}) != 0)
            throw std::runtime_error("scripts/make-narrow-videos failed");
        return made;
    }();
    return folder;
}

TEST(VideoDecoder, NarrowPicturesFillTheirTextureAndNothingPastIt) {
    // The colour converter writes whole blocks of pixels; below 16 texels a row, and at every
    // width that is not a multiple of 16, a block reaches past the picture. The texture's buffer
    // is kept larger than the picture (its size is what the decoder writes), with a pattern
    // behind the picture that must stay.
    constexpr std::size_t kSpare = 4096;
    for (int width = 2; width <= 32; ++width) {
        SCOPED_TRACE(width);
        VideoDecoder decoder;
        const fs::path path = narrowVideos() / ("narrow-" + std::to_string(width) + ".mp4");
        ASSERT_TRUE(test::succeeded(decoder.open(path.string())));
        Texture texture(width, 2);
        const std::size_t picture = texture.rgba.size();
        texture.rgba.resize(picture + kSpare, 0xA5);
        texture.rgba.resize(picture);  // the capacity, and the pattern in it, stay
        ASSERT_TRUE(test::succeeded(decoder.decodeAt(0, texture)));
        ASSERT_EQ(texture.rgba.size(), picture);
        const std::uint8_t* spare = texture.rgba.data() + picture;
        EXPECT_TRUE(std::all_of(spare, spare + kSpare, [](std::uint8_t b) { return b == 0xA5; }));
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = texture.pixel(x, 1);
            EXPECT_TRUE(p[0] > 230 && p[1] < 25 && p[2] < 25 && p[3] == 255) << "texel " << x;
        }
    }
}

TEST(VideoDecoder, RefusesPicturesTooSmallToShow) {
    for (const char* name : {"narrow-1.mp4", "narrow-32x1.mp4"}) {
        SCOPED_TRACE(name);
        VideoDecoder decoder;
        const Result<> opened = decoder.open((narrowVideos() / name).string());
        ASSERT_FALSE(opened);
        EXPECT_NE(opened.error().find("cannot be shown (at least 2 a side"), std::string::npos)
            << opened.error();
        EXPECT_FALSE(decoder.isOpen());
    }
}

TEST(VideoDecoder, RefusesWhatItCannotOpen) {
    const fs::path text = test::testMediaDir() / "not-a-video.mp4";
    test::writeBytes(text, {'h', 'e', 'l', 'l', 'o', '\n'});
    const fs::path cut = damagedCopy("header-only.mp4", [](auto& b) { b.resize(b.size() / 20); });
    for (const fs::path& path : {test::testMediaDir() / "missing.mp4", text, cut}) {
        VideoDecoder decoder;
        const Result<> opened = decoder.open(path.string());
        ASSERT_FALSE(opened);
        EXPECT_FALSE(decoder.isOpen());
        EXPECT_NE(opened.error().find(path.string()), std::string::npos) << opened.error();
        Texture texture;
        EXPECT_FALSE(decoder.decodeAt(0, texture));
        EXPECT_EQ(texture.version, 0u);
    }
}

TEST(VideoDecoder, ReportsAFileThatEndsEarly) {
    // Cut inside a frame, and cut cleanly just before the key frame at 2 s.
    const std::function<std::size_t(const std::vector<std::uint8_t>&)> cuts[] = {
        [](const auto& b) {
            const auto [at, size] = mediaData(b);
            return at + size / 2;
        },
        [](const auto& b) { return keyFrameOffsets(b).at(1); },
    };
    for (const auto& cut : cuts) {
        const fs::path path = damagedCopy("truncated.mp4", [&](auto& b) { b.resize(cut(b)); });
        VideoDecoder decoder;
        ASSERT_TRUE(test::succeeded(decoder.open(path.string())));
        EXPECT_EQ(decoder.durationMs(), 5000);
        Texture texture;
        ASSERT_EQ(decoder.decodeAt(0, texture).valueOr(Decoded::Unchanged), Decoded::NewPicture);
        const Result<Decoded> broken = decoder.decodeAt(5000, texture);
        ASSERT_FALSE(broken);
        EXPECT_FALSE(broken.error().empty());
        // What lies before the break still plays.
        EXPECT_TRUE(test::succeeded(decoder.decodeAt(1000, texture)));
        EXPECT_EQ(secondShown(texture), 1);
    }
}

TEST(VideoDecoder, ReportsDamagedPictureData) {
    const fs::path path = damagedCopy("flipped.mp4", [](auto& b) {
        const auto [at, size] = mediaData(b);
        ASSERT_GT(size, 0u);
        for (std::size_t i = at + 16; i < at + size; i += 7) b[i] ^= 0xA5;
    });
    VideoDecoder decoder;
    ASSERT_TRUE(test::succeeded(decoder.open(path.string())));
    Texture texture;
    Result<Decoded> decoded = Decoded::Unchanged;
    for (int ms = 0; ms <= 5000 && decoded; ms += 40) decoded = decoder.decodeAt(ms, texture);
    ASSERT_FALSE(decoded);
    EXPECT_FALSE(decoded.error().empty());
}

}  // namespace
}  // namespace brisklet
