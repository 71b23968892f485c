#include "platform/video/FfmpegLog.h"

extern "C" {
#include <libavutil/log.h>
}

#include <array>
#include <atomic>
#include <cstdarg>
#include <string>

#include "platform/log/Log.h"
#include "platform/video/FfmpegStream.h"

namespace brisklet::ffmpeg {

namespace {

std::atomic<Log*> routed{nullptr};

// FFmpeg hands a line over in pieces; each thread gathers its own until the line ends.
void toLog(void* context, int level, const char* format, va_list args) {
    if (level > av_log_get_level()) return;
    Log* log = routed.load();
    if (!log) return;
    thread_local std::string line;
    thread_local int printPrefix = 1;
    std::array<char, 1024> piece{};
    va_list copy;
    va_copy(copy, args);
    av_log_format_line2(context, level, format, copy, piece.data(), static_cast<int>(piece.size()),
                        &printPrefix);
    va_end(copy);
    line += piece.data();
    if (line.empty() || line.back() != '\n') return;
    line.pop_back();
    log->post(level <= AV_LOG_ERROR ? LogLevel::Warning : LogLevel::Info, "FFmpeg: " + line);
    line.clear();
}

}  // namespace

LibraryLogRoute::LibraryLogRoute(Log& log) {
    quietLibraryLog();  // once per process; the level below then stays
    routed.store(&log);
    av_log_set_level(AV_LOG_WARNING);
    av_log_set_callback(&toLog);
}

LibraryLogRoute::~LibraryLogRoute() {
    av_log_set_callback(&av_log_default_callback);
    av_log_set_level(AV_LOG_ERROR);
    routed.store(nullptr);
}

}  // namespace brisklet::ffmpeg
