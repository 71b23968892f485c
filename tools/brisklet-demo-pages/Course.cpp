/*
 * Turns a course description in JSON into packages, pages and clips, and writes lesson files and
 * the AR scene from them. loadCourse checks names, sentences and answer groups while reading, and
 * the writers rely on those checks, for instance when they index the right option without testing
 * it again. Sentence times are not part of the course: the caller passes them as windows, one per
 * sentence. Bad input is reported as a CourseError that names the page, clip, package or file
 * concerned.
 */
#include "Course.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

namespace brisklet::demo {

namespace {

using nlohmann::json;

// A missing key and an explicit null both give an empty string, so optional texts need no special
// case. A value of another type, such as a number, throws a JSON exception, which loadCourse turns
// into a CourseError.
std::string text(const json& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? std::string() : it->get<std::string>();
}

AnswerGroup readGroup(const json& object, const std::string& where) {
    AnswerGroup group{text(object, "en"), object.at("options").get<std::vector<std::string>>(),
                      object.at("right").get<int>()};
    if (group.options.size() < 2) throw CourseError(where + ": a group needs two options or more");
    // The index counts from zero: with three options, 0 to 2 pass and 3 is refused. questionJson
    // later uses it as a subscript without checking.
    if (group.right < 0 || group.right >= static_cast<int>(group.options.size()))
        throw CourseError(where + ": the right option is not one of the options");
    return group;
}

std::vector<Sentence> readSentences(const json& object, const std::string& owner) {
    std::vector<Sentence> sentences;
    for (const json& s : object.at("sentences"))
        sentences.push_back(
            {text(s, "titleEn"), text(s, "titleCht"), text(s, "en"), text(s, "cht")});
    if (sentences.empty()) throw CourseError(owner + ": it has no sentences");
    return sentences;
}

// These names become parts of file names and paths, so separators and spaces are refused, and a
// leading dot rules out ".." and hidden files. A dot further in is allowed here, so a clip name
// may carry an extension.
void checkFileName(const std::string& name, const std::string& what) {
    if (name.empty() || name.find_first_of("/\\ ") != std::string::npos || name[0] == '.')
        throw CourseError(what + " \"" + name + "\": the name must be a plain file name");
}

Page readPage(const json& object) {
    // The three empty fields are filled later: sentences and question below, the description by
    // loadCourse, which knows the course and package titles.
    Page page{text(object, "name"), text(object, "unit"), text(object, "title"), {}, {}, {}};
    checkFileName(page.name, "page");
    // The writers append ".mp3", ".mp4" or ".json" to the page name, so an extension here would
    // end up doubled.
    if (page.name.find('.') != std::string::npos)
        throw CourseError("page " + page.name + ": a page name has no extension");
    page.sentences = readSentences(object, "page " + page.name);
    // A page may leave the question out, but "question": null counts as present and fails at
    // q->at("a").
    if (const auto q = object.find("question"); q != object.end()) {
        page.question = Question{text(*q, "en"), text(*q, "cht"),
                                 readGroup(q->at("a"), "page " + page.name + " question"),
                                 readGroup(q->at("b"), "page " + page.name + " question")};
    }
    return page;
}

// The last field keeps the clip's whole JSON object as text, including keys that are not read into
// other fields.
Clip readClip(const json& object) {
    Clip clip{text(object, "name"),
              text(object, "title"),
              text(object, "line"),
              text(object, "lesson"),
              {},
              object.dump()};
    checkFileName(clip.name, "clip");
    clip.sentences = readSentences(object, "clip " + clip.name);
    return clip;
}

json sentencesJson(const std::vector<Sentence>& sentences, const Windows& windows,
                   const std::string& owner) {
    // Windows are matched to sentences by position alone, so a differing count would give
    // sentences the wrong times or read past the end of the list.
    if (windows.size() != sentences.size())
        throw CourseError(owner + " has " + std::to_string(sentences.size()) + " sentences but " +
                          std::to_string(windows.size()) + " windows");
    json list = json::array();
    for (std::size_t i = 0; i < sentences.size(); ++i) {
        const Sentence& s = sentences[i];
        // Ids start at 1 while the windows are indexed from 0.
        list.push_back({{"Id", static_cast<int>(i + 1)},
                        {"TitleEn", s.titleEn},
                        {"TitleCht", s.titleCht},
                        {"TextEn", s.en},
                        {"TextCht", s.cht},
                        {"MtcBegin", windows[i].first},
                        {"MtcEnd", windows[i].second},
                        {"IsFirst", i == 0},
                        {"DicInfos", json::array()}});
    }
    return list;
}

// Puts both answer groups into one flat list and gives the answers as texts, not indexes. With a =
// red, blue (right 1) and b = cat, dog (right 0), Items is red, blue, cat, dog and Answers is
// blue, cat.
json questionJson(const std::string& id, const Question& q) {
    json items = q.a.options;
    for (const std::string& option : q.b.options) items.push_back(option);
    return {{"Id", id},
            {"TitleEn", q.en},
            {"TitleCht", q.cht},
            {"Items", items},
            {"Answers", {q.a.options[q.a.right], q.b.options[q.b.right]}},
            {"AudioUrl", nullptr},
            {"MtcBegin", nullptr},
            {"MtcEnd", nullptr},
            {"PracticeType", 1}};
}

// A lesson file of one module.
std::string lessonJson(const json& course, json module) {
    for (const char* list : {"Missions", "Vocabularies", "Phrases", "Dics"})
        module[list] = json::array();
    json root = course;
    root["CoverUrl"] = nullptr;
    root["Modules"] = json::array({std::move(module)});
    return root.dump(2) + "\n";
}

// Unlike questionJson, keeps the two groups apart, each with its own prompt and the zero-based
// index of its right option.
json arQuestionJson(const Question& q) {
    json groups = json::array();
    for (const AnswerGroup* g : {&q.a, &q.b})
        groups.push_back({{"prompt", g->en}, {"options", g->options}, {"right", g->right}});
    return {{"title", q.en}, {"groups", groups}};
}

}  // namespace

// In "P0001r1" the 'r' is at index 5. The length is tested first, so the subscript stays inside
// the name. The choice decides the media extension and the module type in the lesson file.
bool Page::isAudio() const { return name.size() == 7 && name[5] == 'r'; }

// The pointers refer to elements inside the course, so they last only while the course lives and
// its lists are not changed. Both are null when no page has exactly this name.
std::pair<const Package*, const Page*> Course::findPage(const std::string& name) const {
    for (const Package& package : packages)
        for (const Page& page : package.pages)
            if (page.name == name) return {&package, &page};
    return {nullptr, nullptr};
}

const Clip* Course::findClip(const std::string& name) const {
    for (const Clip& clip : clips)
        if (clip.name == name) return &clip;
    return nullptr;
}

Course loadCourse(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) throw CourseError("cannot open " + path.string());
    try {
        const json root = json::parse(in);
        Course course{text(root, "title"), {}, {}};
        // Shared by pages of all packages and by clips, so a clip cannot take a page's name
        // either. This also makes the first match in findPage and findClip the only one in a
        // loaded course.
        std::set<std::string> names;
        auto unique = [&](const std::string& name) {
            if (!names.insert(name).second) throw CourseError(name + " is listed twice");
        };
        for (const json& p : root.at("packages")) {
            Package package{text(p, "folder"), text(p, "title"), {}};
            checkFileName(package.folder, "package");
            for (const json& pageObject : p.at("pages")) {
                Page page = readPage(pageObject);
                unique(page.name);
                // Built here because it joins the page's original JSON with titles that readPage
                // does not see.
                page.description =
                    json{{"course", course.title}, {"package", package.title}, {"page", pageObject}}
                        .dump();
                package.pages.push_back(std::move(page));
            }
            course.packages.push_back(std::move(package));
        }
        // Clips may be left out, whereas a missing "packages" key is an error.
        for (const json& c : root.value("clips", json::array())) {
            course.clips.push_back(readClip(c));
            unique(course.clips.back().name);
        }
        return course;
    } catch (const json::exception& e) {
        // Syntax errors, missing keys and wrong types arrive here as JSON exceptions; the path is
        // put in front because their own text does not say which file was read.
        throw CourseError(path.string() + ": " + e.what());
    }
}

std::string lessonFileText(const Course& course, const Package& package, const Page& page,
                           const Windows& windows) {
    json questions = json::array();
    // The question id is the page name plus "-1", such as "P0001v1-1". Without a question the list
    // is written empty, not left out.
    if (page.question) questions.push_back(questionJson(page.name + "-1", *page.question));
    return lessonJson({{"Id", package.folder},
                       {"Name", package.title},
                       {"NameEn", course.title + " - " + package.title}},
                      {{"Id", page.name},
                       {"Name", page.title},
                       {"NameEn", page.unit + ": " + page.title},
                       {"Level", "A1"},
                       {"LessonModuleType", page.isAudio() ? 2 : 1},
                       {"Questions", questions},
                       {"CoverUrl", nullptr},
                       {"VideoUrl", page.name + (page.isAudio() ? ".mp3" : ".mp4")},
                       {"Sentences", sentencesJson(page.sentences, windows, "page " + page.name)}});
}

// The clip's name is used as the video URL unchanged, whereas a page's gets an extension added.
std::string lessonFileText(const Course& course, const Clip& clip, const Windows& windows) {
    return lessonJson({{"Id", clip.name}, {"Name", clip.title}, {"NameEn", course.title}},
                      {{"Id", clip.name},
                       {"Name", clip.title},
                       {"NameEn", clip.title},
                       {"Level", "A1"},
                       {"LessonModuleType", 1},
                       {"Questions", json::array()},
                       {"CoverUrl", nullptr},
                       {"VideoUrl", clip.name},
                       {"Sentences", sentencesJson(clip.sentences, windows, "clip " + clip.name)}});
}

// Lists each page with its lesson file, and also sets a lesson file and question for the scene as
// a whole. These come from the first non-audio page and the first page with a question, which may
// differ: for P0001r1 with a question followed by P0001v1, the scene takes the lesson file of
// P0001v1 and the question of P0001r1. A package with neither leaves these top-level keys out.
std::string arSceneText(const Package& package, const std::string& lessonFolder) {
    json scene = {{"book", package.title}, {"lessonId", package.folder}};
    json pages = json::array();
    for (const Page& page : package.pages) {
        const std::string lessonFile = lessonFolder + "/" + page.name + ".json";
        json own = {{"name", page.name}, {"lessonFile", lessonFile}};
        if (page.question) own["question"] = arQuestionJson(*page.question);
        // Copied, not moved, because the question is still read from it below.
        pages.push_back(own);
        if (!page.isAudio() && !scene.contains("lessonFile")) scene["lessonFile"] = lessonFile;
        if (page.question && !scene.contains("question")) scene["question"] = own["question"];
    }
    scene["pages"] = pages;
    return scene.dump(2) + "\n";
}

}  // namespace brisklet::demo
