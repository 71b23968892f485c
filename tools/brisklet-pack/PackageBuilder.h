#pragma once
// Builds a content package from a folder of page pictures and media: the dataset (NAME.xml and
// NAME.dat), the package ZIP with those and every page's media as flat entries, the file list
// of the installed files (NAME.txt) and the catalogue entry (NAME.catalogue.json). A page is a
// picture (.png, .jpg, .jpeg); its media has the page's name and ends in ".mp3" for an audio
// page, ".mp4" for every other page. Files are written beside each other in one output folder;
// the ZIP is written under a temporary name and renamed, so a failed build leaves an older
// package in place.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Result.h"

namespace brisklet::pack {

struct PackOptions {
    std::filesystem::path pages;    // folder of page pictures (and their media, unless `media`)
    std::string name;               // package folder name; names the dataset and lists
    std::filesystem::path output;   // where everything is written (created if missing)
    std::string zipName;            // ZIP file name without ".zip"; the package name if empty
    std::string title;              // title in the catalogue; the package name if empty
    float pageWidth = 0.21f;        // printed page width in metres; height from the picture
    std::filesystem::path media{};  // folder of the pages' media; `pages` if empty
};

struct PackedFile {
    std::string name;     // entry name in the ZIP, file name once installed
    std::uintmax_t size;  // bytes, once installed
};

struct PackedPage {
    std::string name;
    int trackability;  // 0..100, as kept in the dataset
};

struct PackResult {
    std::vector<PackedFile> files;  // the ZIP's entries, in order
    std::filesystem::path zip;
    std::filesystem::path fileList;
    std::filesystem::path catalogueEntry;
    std::uintmax_t zipSize = 0;
    std::vector<PackedPage> pages;      // in dataset order
    std::vector<std::string> warnings;  // pages hard to find, media without a page, and the like
};

bool isAudioPage(std::string_view page);  // 7 characters with "r" at index 5
Result<PackResult> buildPackage(const PackOptions& options);

}  // namespace brisklet::pack
