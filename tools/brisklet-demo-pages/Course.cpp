/*
 * Reads the demo course from JSON into structs and turns those into the JSON of lesson files and
 * AR scenes. loadCourse is the gate: it parses the file, and the readers it leads to reject bad
 * names, empty sentence lists and answers out of range. The writers rely on that and index the
 * options without checking again. Sentence windows come from the caller, so their number is
 * checked when a lesson is written.
 */
#include "Course.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

namespace brisklet::demo {

namespace {

using nlohmann::json;

// A missing key and a null both give an empty string, so an absent text is not reported. A value
// of another type, such as a number, throws from get.
std::string text(const json& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? std::string() : it->get<std::string>();
}

// The readers below take values with nlohmann's checked accessors, which throw for a missing key
// or a value of the wrong type; loadCourse turns that into the course's error.

Result<AnswerGroup> readGroup(const json& object, const std::string& where) {
    AnswerGroup group{text(object, "en"), object.at("options").get<std::vector<std::string>>(),
                      object.at("right").get<int>()};
    if (group.options.size() < 2) return Error{where + ": a group needs two options or more"};
    // With three options, right may be 0, 1 or 2. questionJson later uses it as an index without a
    // check.
    if (group.right < 0 || group.right >= static_cast<int>(group.options.size()))
        return Error{where + ": the right option is not one of the options"};
    return group;
}

Result<std::vector<Sentence>> readSentences(const json& object, const std::string& owner) {
    std::vector<Sentence> sentences;
    for (const json& s : object.at("sentences"))
        sentences.push_back(
            {text(s, "titleEn"), text(s, "titleCht"), text(s, "en"), text(s, "cht")});
    if (sentences.empty()) return Error{owner + ": it has no sentences"};
    return sentences;
}

Result<> checkFileName(const std::string& name, const std::string& what) {
    // Names end up in paths such as lessonFolder + "/" + name + ".json", so separators, spaces and
    // a leading dot are refused: "I001.mp4" passes, "../x" and ".." do not.
    if (name.empty() || name.find_first_of("/\\ ") != std::string::npos || name[0] == '.')
        return Error{what + " \"" + name + "\": the name must be a plain file name"};
    return {};
}

Result<Page> readPage(const json& object) {
    // The description stays empty here, as it needs the titles of the course and the package;
    // readCourse fills it in.
    Page page{text(object, "name"), text(object, "unit"), text(object, "title"), {}, {}, {}};
    TRY_VOID(checkFileName(page.name, "page"));
    // Extensions are added to page names later, so a page called "x.mp4" would end up with the
    // video "x.mp4.mp4".
    if (page.name.find('.') != std::string::npos)
        return Error{"page " + page.name + ": a page name has no extension"};
    TRY(page.sentences, readSentences(object, "page " + page.name));
    // A page without the key has no question. A null one is not treated as absent: at throws on
    // it.
    if (const auto q = object.find("question"); q != object.end()) {
        const std::string where = "page " + page.name + " question";
        TRY(AnswerGroup a, readGroup(q->at("a"), where));
        TRY(AnswerGroup b, readGroup(q->at("b"), where));
        page.question = Question{text(*q, "en"), text(*q, "cht"), std::move(a), std::move(b)};
    }
    return page;
}

Result<Clip> readClip(const json& object) {
    Clip clip{text(object, "name"),
              text(object, "title"),
              text(object, "line"),
              text(object, "lesson"),
              {},
              object.dump()};
    TRY_VOID(checkFileName(clip.name, "clip"));
    TRY(clip.sentences, readSentences(object, "clip " + clip.name));
    return clip;
}

// The course file as read: the part that can throw, inside loadCourse's catch.
Result<Course> readCourse(const json& root) {
    Course course{text(root, "title"), {}, {}, {}};
    // One set serves the pages of all packages and the clips. findPage returns the first match
    // across packages, so a second page of the same name could not be reached.
    std::set<std::string> names;
    const auto unique = [&](const std::string& name) -> Result<> {
        if (!names.insert(name).second) return Error{name + " is listed twice"};
        return {};
    };
    for (const json& p : root.at("packages")) {
        Package package{text(p, "folder"), text(p, "title"), {}};
        TRY_VOID(checkFileName(package.folder, "package"));
        for (const json& pageObject : p.at("pages")) {
            TRY(Page page, readPage(pageObject));
            TRY_VOID(unique(page.name));
            // Built from the titles as well as the page's own entry, so a changed book title also
            // changes the description. nlohmann's default objects sort their keys, so the order of
            // keys in the file makes no difference.
            page.description =
                json{{"course", course.title}, {"package", package.title}, {"page", pageObject}}
                    .dump();
            package.pages.push_back(std::move(page));
        }
        course.packages.push_back(std::move(package));
    }
    // Clips and menus may be left out and then count as empty, whereas a missing "packages"
    // throws.
    for (const json& c : root.value("clips", json::array())) {
        TRY(Clip clip, readClip(c));
        TRY_VOID(unique(clip.name));
        course.clips.push_back(std::move(clip));
    }
    course.menus = root.value("menus", json::object()).get<std::map<std::string, std::string>>();
    return course;
}

Result<json> sentencesJson(const std::vector<Sentence>& sentences, const Windows& windows,
                           const std::string& owner) {
    // The loop pairs windows with sentences by position, so a shorter list would be read past its
    // end.
    if (windows.size() != sentences.size())
        return Error{owner + " has " + std::to_string(sentences.size()) + " sentences but " +
                     std::to_string(windows.size()) + " windows"};
    json list = json::array();
    for (std::size_t i = 0; i < sentences.size(); ++i) {
        const Sentence& s = sentences[i];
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

json questionJson(const std::string& id, const Question& q) {
    // The two groups are joined into one list and the answers are given as text, not as positions.
    // Options is, are with right 1 and cat, dog with right 0 give Items is, are, cat, dog and
    // Answers are, cat.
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

json arQuestionJson(const Question& q) {
    json groups = json::array();
    for (const AnswerGroup* g : {&q.a, &q.b})
        groups.push_back({{"prompt", g->en}, {"options", g->options}, {"right", g->right}});
    return {{"title", q.en}, {"groups", groups}};
}

}  // namespace

// The length is tested first so that index 5 exists: "page_r1" is audio, "page_1" and "page_1r"
// are not.
bool Page::isAudio() const { return name.size() == 7 && name[5] == 'r'; }

std::pair<const Package*, const Page*> Course::findPage(const std::string& name) const {
    // The pointers returned lead into this course's own vectors, so they hold as long as the
    // course lives and those vectors are not changed.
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

Result<Course> loadCourse(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) return Error{"cannot open " + path.string()};
    // Two kinds of failure meet here: errors the readers return pass through as they are, while
    // exceptions from the parser and the checked accessors become an error that starts with the
    // path.
    try {
        return readCourse(json::parse(in));
    } catch (const json::exception& e) {
        return Error{path.string() + ": " + e.what()};
    }
}

Result<std::string> lessonFileText(const Course& course, const Package& package, const Page& page,
                                   const Windows& windows) {
    json questions = json::array();
    if (page.question) questions.push_back(questionJson(page.name + "-1", *page.question));
    TRY(json sentences, sentencesJson(page.sentences, windows, "page " + page.name));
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
                       {"Sentences", std::move(sentences)}});
}

Result<std::string> lessonFileText(const Course& course, const Clip& clip, const Windows& windows) {
    // A clip has no package, so its name and title fill both the root and the module, and its
    // question list is empty.
    TRY(json sentences, sentencesJson(clip.sentences, windows, "clip " + clip.name));
    return lessonJson({{"Id", clip.name}, {"Name", clip.title}, {"NameEn", course.title}},
                      {{"Id", clip.name},
                       {"Name", clip.title},
                       {"NameEn", clip.title},
                       {"Level", "A1"},
                       {"LessonModuleType", 1},
                       {"Questions", json::array()},
                       {"CoverUrl", nullptr},
                       {"VideoUrl", clip.name},
                       {"Sentences", std::move(sentences)}});
}

std::string arSceneText(const Package& package, const std::string& lessonFolder) {
    json scene = {{"book", package.title}, {"lessonId", package.folder}};
    json pages = json::array();
    for (const Page& page : package.pages) {
        const std::string lessonFile = lessonFolder + "/" + page.name + ".json";
        json own = {{"name", page.name}, {"lessonFile", lessonFile}};
        if (page.question) own["question"] = arQuestionJson(*page.question);
        pages.push_back(own);
        // The contains test keeps the first match: with pages A (audio), B and C, the scene's
        // lessonFile is B's. An audio page may still supply the question. If no page qualifies,
        // the key is left out.
        if (!page.isAudio() && !scene.contains("lessonFile")) scene["lessonFile"] = lessonFile;
        if (page.question && !scene.contains("question")) scene["question"] = own["question"];
    }
    scene["pages"] = pages;
    return scene.dump(2) + "\n";
}

}  // namespace brisklet::demo
