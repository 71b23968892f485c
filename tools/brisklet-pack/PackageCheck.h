#pragma once
// The check of a package before it ships: what a learner would meet, found the way the app
// meets it. The package ZIP is unpacked into a scratch folder; its dataset is loaded, every
// page's media decoded, every page's lesson file (when a folder of them is given) bound, and
// the file list and catalogue entry beside the ZIP compared with it. Per page: trackability,
// pages that look alike, media that do not decode or do not cover the lesson, sentences that
// are empty, untranslated, overlapping or past the media's end. A finding is a problem when
// something would break for a learner; the report says how to fix each. The check itself never
// fails: a package it cannot read is a problem of the package.

#include <cstdint>
#include <filesystem>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "brisklet-pack/Findings.h"

namespace brisklet::pack {

struct CheckOptions {
    std::filesystem::path package;   // the package ZIP, or a folder that holds one
    std::filesystem::path fileList;  // NAME.txt beside the ZIP if empty
    std::filesystem::path lessons;   // a folder of PAGE.json lesson files; empty: not checked
};

struct CheckedPage {
    std::string name;
    int trackability = -1;                // 0..100
    std::string likest;                   // the page most like it; empty in a book of one page
    double likestShare = 0;               // of its features that page has at the same place
    std::string media;                    // its media file's name
    std::int32_t mediaMs = -1;            // its length; -1 when missing or not decoded
    int sentences = -1;                   // in its lesson; -1 without one
    cv::Mat picture;                      // the page picture as the dataset keeps it (BGR)
    std::vector<cv::KeyPoint> strongest;  // its strongest straight-view features
    std::vector<cv::KeyPoint> shared;     // its features that a look-alike page has too
    std::vector<Finding> findings;
};

struct CheckReport {
    std::filesystem::path zip;
    std::string name;  // the package folder's name, from its dataset
    std::uintmax_t zipSize = 0;
    std::vector<CheckedPage> pages;  // in dataset order
    std::vector<Finding> findings;   // of the package as a whole

    int count(Severity severity) const;  // over the package and its pages
    bool breaks() const { return count(Severity::Problem) > 0; }
};

CheckReport checkPackage(const CheckOptions& options);

std::string reportText(const CheckReport& report);  // a line per page and per finding
std::string reportHtml(const CheckReport& report);  // one page, pictures embedded

}  // namespace brisklet::pack
