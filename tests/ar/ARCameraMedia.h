#pragma once
// Media of the lesson pages in the AR tests, made with ffmpeg into the test media folder.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/video/TestMedia.h"

namespace brisklet::test {

// Media made with ffmpeg into the test media folder, once per test executable.
inline std::filesystem::path madeMedia(const std::string& name, const std::string& source,
                                       const std::vector<std::string>& encode) {
    auto p = testMediaDir() / name;
    if (std::filesystem::exists(p)) return p;
    std::vector<std::string> args{"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin",
                                  "-y",     "-f",           "lavfi",     "-i",    source};
    args.insert(args.end(), encode.begin(), encode.end());
    args.push_back(p.string());
    int status = runProgram(args);
    if (status != 0) throw std::runtime_error("ffmpeg could not make " + p.string());
    return p;
}
// Long enough to be left at 12,345 ms, and at 7.5 s.
inline std::filesystem::path longVideo() {
    return madeMedia("long16.mp4", "testsrc=size=32x24:rate=5:duration=16",
                     {"-c:v", "libx264", "-pix_fmt", "yuv420p"});
}
inline std::filesystem::path longSound() {
    return madeMedia("tone10.mp3", "sine=frequency=440:sample_rate=48000:duration=10",
                     {"-c:a", "libmp3lame", "-b:a", "32k"});
}

}  // namespace brisklet::test
