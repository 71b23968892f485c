#pragma once
// The demo course as written in course.json: its packages (one per printed book), their pages
// and each page's sentences in English and Chinese, with an optional practice question. The
// course file is the one place the demo's words live; pictures, speech and lesson files are
// all made from it.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Result.h"

namespace brisklet::demo {

struct Sentence {
    std::string titleEn;   // speaker or heading; empty for none
    std::string titleCht;  // Chinese heading; empty for none
    std::string en;
    std::string cht;
};

struct AnswerGroup {
    std::string en;                    // the group's prompt
    std::vector<std::string> options;  // two or more
    int right = 0;                     // index into options
};

struct Question {
    std::string en;
    std::string cht;
    AnswerGroup a;
    AnswerGroup b;
};

struct Page {
    std::string name;  // the image target's name; 7 characters with "r" at index 5 for audio
    std::string unit;
    std::string title;
    std::vector<Sentence> sentences;
    std::optional<Question> question;
    std::string description;  // the page's entry in the course file with its book and course
                              // titles, compact: what the page's pictures and media are made of

    bool isAudio() const;
};

struct Package {
    std::string folder;
    std::string title;
    std::vector<Page> pages;
};

// A video packaged with the app (intro, help, camera hint): a card with a title and a line,
// the sentences spoken over it, and where its lesson file goes if it has one.
struct Clip {
    std::string name;  // file name under the asset root, e.g. "I001.mp4"
    std::string title;
    std::string line;
    std::string lesson;  // lesson file relative to the asset root; empty for none
    std::vector<Sentence> sentences;
    std::string description;  // its entry in the course file, compact
};

struct Course {
    std::string title;
    std::vector<Package> packages;
    std::vector<Clip> clips;
    // The course menus' names by menu ("v1a"), as the app's top menu and the menus show them:
    // named like the printed books they hold.
    std::map<std::string, std::string> menus;

    // The page of that name and its package, or none.
    std::pair<const Package*, const Page*> findPage(const std::string& name) const;
    const Clip* findClip(const std::string& name) const;  // none if there is no such clip
};

// The course, or why the file cannot be read or does not describe a usable course.
Result<Course> loadCourse(const std::filesystem::path& path);

// The lesson file of a page: its sentences with the given windows in milliseconds (one pair
// per sentence) and its question, as the lesson video screen's sentence list reads it.
// Refused when the windows are not one per sentence.
using Windows = std::vector<std::pair<int, int>>;
Result<std::string> lessonFileText(const Course& course, const Package& package, const Page& page,
                                   const Windows& windows);
Result<std::string> lessonFileText(const Course& course, const Clip& clip, const Windows& windows);

// What a package's AR scene shows beside the pages: each page's own lesson file (`lessonFolder`
// + "/" + page + ".json", relative to the asset root) in the lesson panel and its question, if
// it has one, in the practice panel; the book's, for pages it does not list, are those of its
// first video page and its first question.
std::string arSceneText(const Package& package, const std::string& lessonFolder);

}  // namespace brisklet::demo
