#pragma once
// A content package for the AR end-to-end tests, made by brisklet-pack from drawn pages, a 16 s
// video page and a 10 s audio page; or from page pictures a test draws itself.

#include <gtest/gtest.h>

#include <filesystem>
#include <opencv2/imgcodecs.hpp>
#include <stdexcept>
#include <string>

#include "ar/ARCameraMedia.h"
#include "platform/tracking/Synthetic.h"

namespace brisklet::test {

struct ArPackage {
    std::filesystem::path out;        // what brisklet-pack wrote: ZIP, dataset, lists
    std::filesystem::path installed;  // the folder as the install leaves it: the ZIP's entries
};

// Packs `folder` from the page pictures in `work`/pages, each with a video or sound beside it
// (PAGE.mp4 or PAGE.mp3), and installs it under `work`.
inline ArPackage packPages(const std::filesystem::path& work, const std::string& folder) {
    namespace fs = std::filesystem;
    const fs::path pages = work / "pages";
    ArPackage p{work / "out", work / "installed"};
    if (runProgram({BRISKLET_BINARY_DIR "/tools/brisklet-pack/brisklet-pack", "--pages",
                    pages.string(), "--name", folder, "--out", p.out.string()}) != 0)
        throw std::runtime_error("brisklet-pack failed (it is built with the tests)");
    fs::create_directories(p.installed);
    for (const char* ext : {".xml", ".dat"})
        fs::copy_file(p.out / (folder + ext), p.installed / (folder + ext));
    for (const auto& entry : fs::directory_iterator(pages))
        if (entry.path().extension() != ".png")
            fs::copy_file(entry.path(), p.installed / entry.path().filename());
    return p;
}

// Packs `folder` with the pages `videoPage` and `audioPage` under `work`.
inline ArPackage packArPackage(const std::filesystem::path& work, const std::string& folder,
                               const std::string& videoPage, const std::string& audioPage) {
    namespace fs = std::filesystem;
    const fs::path pages = work / "pages";
    fs::create_directories(pages);
    cv::imwrite((pages / (videoPage + ".png")).string(), drawSamplePage(31));
    cv::imwrite((pages / (audioPage + ".png")).string(), drawSamplePage(32));
    fs::copy_file(longVideo(), pages / (videoPage + ".mp4"));
    fs::copy_file(longSound(), pages / (audioPage + ".mp3"));
    return packPages(work, folder);
}

}  // namespace brisklet::test
