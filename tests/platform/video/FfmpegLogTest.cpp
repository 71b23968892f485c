// FFmpeg's own complaints about a broken file land in the developer log, not on stderr.

#include <gtest/gtest.h>
extern "C" {
#include <libavutil/log.h>
}

#include <cstdio>

#include "StderrOf.h"
#include "platform/log/Log.h"
#include "platform/video/FfmpegLog.h"
#include "platform/video/TestMedia.h"
#include "platform/video/VideoDecoder.h"

namespace brisklet {
namespace {

namespace fs = std::filesystem;

using test::stderrOf;

bool fromFfmpeg(const Log& log) { return log.contains("FFmpeg: ["); }

TEST(FfmpegLog, ItsMessagesGoToTheRoutedLogInsteadOfStderr) {
    auto bytes = test::readBytes(test::testMediaDir() / "colours.mp4");
    bytes.resize(bytes.size() / 20);  // the header without its index: FFmpeg complains
    const fs::path cut = test::testMediaDir() / "ffmpeg-log-cut.mp4";
    test::writeBytes(cut, bytes);

    Log log(Log::Echo::Silent);
    const std::string noise = stderrOf([&] {
        ffmpeg::LibraryLogRoute route(log);
        VideoDecoder decoder;
        EXPECT_FALSE(decoder.open(cut.string()));
    });
    EXPECT_EQ(noise, "");
    ASSERT_TRUE(fromFfmpeg(log));
    for (const auto& e : log.entries()) {
        if (!e.text.starts_with("FFmpeg: ")) continue;
        EXPECT_NE(e.level, LogLevel::Error) << e.text;              // the app says what failed
        EXPECT_EQ(e.text.find('\n'), std::string::npos) << e.text;  // whole lines, one each
    }

    // Without the route FFmpeg prints for itself again (shown here down to its warnings).
    log.clear();
    av_log_set_level(AV_LOG_WARNING);
    const std::string unrouted = stderrOf([&] {
        VideoDecoder decoder;
        EXPECT_FALSE(decoder.open(cut.string()));
    });
    av_log_set_level(AV_LOG_ERROR);
    EXPECT_FALSE(fromFfmpeg(log));
    EXPECT_NE(unrouted.find("timescale not set"), std::string::npos) << unrouted;
}

}  // namespace
}  // namespace brisklet
