#pragma once
// What a package's AR scene shows of its lesson, from AssetRoot/ar/<folder>.json (the format is
// in docs/content-ar.md): the lesson panel's file, the lesson cloud button's id and the practice
// question of the book, and each page's own lesson file and question.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/ContentFile.h"

namespace brisklet {

struct ARQuestionGroup {
    std::string prompt;
    std::vector<std::string> options;
    std::int32_t right = 0;  // index of the right option
};

template <class Visit>
void visitJsonFields(ARQuestionGroup& r, Visit&& field) {
    field("prompt", r.prompt);
    field("options", r.options);
    field("right", r.right);
}

struct ARQuestionContent {
    std::string title = "Practice";
    std::vector<ARQuestionGroup> groups{
        {"Where do we borrow books?", {"At the library", "At the bakery", "At the pool"}, 0},
        {"Choose the past of \"go\".", {"goed", "went", "gone"}, 1}};
};

template <class Visit>
void visitJsonFields(ARQuestionContent& r, Visit&& field) {
    field("title", r.title);
    field("groups", r.groups);
}

struct ARPageContent {
    std::string name;                           // the page's target name
    std::optional<std::string> lessonFile;      // absent: the book's
    std::optional<ARQuestionContent> question;  // absent: the book's
};

template <class Visit>
void visitJsonFields(ARPageContent& r, Visit&& field) {
    field("name", r.name);
    field("lessonFile", r.lessonFile);
    field("question", r.question);
}

// What one page shows: its lesson panel's file and its practice question.
struct ARPageLesson {
    std::string lessonFile;
    ARQuestionContent question;
};

struct ARSceneContent {
    std::string book;        // the book's name, for the scan guidance; empty: "your book"
    std::string lessonFile;  // relative to the asset root; empty: the book has no lesson
    std::optional<std::string> lessonId;  // absent: the package folder
    ARQuestionContent question;
    std::vector<ARPageContent> pages;  // pages not listed show the book's lesson and question

    // The page's own lesson file and question where it names them, else the book's.
    ARPageLesson lessonOf(std::string_view page) const;
};

template <class Visit>
void visitJsonFields(ARSceneContent& r, Visit&& field) {
    field("book", r.book);
    field("lessonFile", r.lessonFile);
    field("lessonId", r.lessonId);
    field("question", r.question);
    field("pages", r.pages);
}

// Two groups, each with its right option among its options.
bool usable(const ARQuestionContent& question);

// The content of package `folder`'s AR scene: the defaults when the file is missing (silently),
// cannot be read or does not bind; the default question when the book's question is not usable,
// and the book's when a page's is not.
ARSceneContent readARSceneContent(const ContentSource& source, const std::string& folder);

}  // namespace brisklet
