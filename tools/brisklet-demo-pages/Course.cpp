#include "Course.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

namespace brisklet::demo {

namespace {

using nlohmann::json;

std::string text(const json& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? std::string() : it->get<std::string>();
}

AnswerGroup readGroup(const json& object, const std::string& where) {
    AnswerGroup group{text(object, "en"), object.at("options").get<std::vector<std::string>>(),
                      object.at("right").get<int>()};
    if (group.options.size() < 2) throw CourseError(where + ": a group needs two options or more");
    if (group.right < 0 || group.right >= static_cast<int>(group.options.size()))
        throw CourseError(where + ": the right option is not one of the options");
    return group;
}

Page readPage(const json& object) {
    Page page{text(object, "name"), text(object, "unit"), text(object, "title"), {}, {}, {}};
    if (page.name.empty() || page.name.find_first_of("/\\. ") != std::string::npos)
        throw CourseError("page \"" + page.name + "\": a page name is a plain word");
    for (const json& s : object.at("sentences"))
        page.sentences.push_back(
            {text(s, "titleEn"), text(s, "titleCht"), text(s, "en"), text(s, "cht")});
    if (page.sentences.empty()) throw CourseError("page " + page.name + ": it has no sentences");
    if (const auto q = object.find("question"); q != object.end()) {
        page.question = Question{text(*q, "en"), text(*q, "cht"),
                                 readGroup(q->at("a"), "page " + page.name + " question"),
                                 readGroup(q->at("b"), "page " + page.name + " question")};
    }
    return page;
}

}  // namespace

bool Page::isAudio() const { return name.size() == 7 && name[5] == 'r'; }

std::pair<const Package*, const Page*> Course::find(const std::string& pageName) const {
    for (const Package& package : packages)
        for (const Page& page : package.pages)
            if (page.name == pageName) return {&package, &page};
    throw CourseError("the course has no page " + pageName);
}

Course loadCourse(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) throw CourseError("cannot open " + path.string());
    try {
        const json root = json::parse(in);
        Course course{text(root, "title"), {}};
        std::set<std::string> names;
        for (const json& p : root.at("packages")) {
            Package package{text(p, "folder"), text(p, "title"), {}};
            if (package.folder.empty()) throw CourseError("a package has no folder name");
            for (const json& pageObject : p.at("pages")) {
                Page page = readPage(pageObject);
                page.description =
                    json{{"course", course.title}, {"package", package.title}, {"page", pageObject}}
                        .dump();
                if (!names.insert(page.name).second)
                    throw CourseError("page " + page.name + " is listed twice");
                package.pages.push_back(std::move(page));
            }
            course.packages.push_back(std::move(package));
        }
        return course;
    } catch (const json::exception& e) {
        throw CourseError(path.string() + ": " + e.what());
    }
}

std::string lessonFileText(const Course& course, const Package& package, const Page& page,
                           const std::vector<std::pair<int, int>>& windows) {
    if (windows.size() != page.sentences.size())
        throw CourseError("page " + page.name + " has " + std::to_string(page.sentences.size()) +
                          " sentences but " + std::to_string(windows.size()) + " windows");
    json sentences = json::array();
    for (std::size_t i = 0; i < page.sentences.size(); ++i) {
        const Sentence& s = page.sentences[i];
        sentences.push_back({{"Id", static_cast<int>(i + 1)},
                             {"TitleEn", s.titleEn},
                             {"TitleCht", s.titleCht},
                             {"TextEn", s.en},
                             {"TextCht", s.cht},
                             {"MtcBegin", windows[i].first},
                             {"MtcEnd", windows[i].second},
                             {"IsFirst", i == 0},
                             {"DicInfos", json::array()}});
    }
    json questions = json::array();
    if (page.question) {
        const Question& q = *page.question;
        json items = q.a.options;
        for (const std::string& option : q.b.options) items.push_back(option);
        questions.push_back({{"Id", page.name + "-1"},
                             {"TitleEn", q.en},
                             {"TitleCht", q.cht},
                             {"Items", items},
                             {"Answers", {q.a.options[q.a.right], q.b.options[q.b.right]}},
                             {"AudioUrl", nullptr},
                             {"MtcBegin", nullptr},
                             {"MtcEnd", nullptr},
                             {"PracticeType", 1}});
    }
    const std::string media = page.name + (page.isAudio() ? ".mp3" : ".mp4");
    const json module = {{"Id", page.name},
                         {"Name", page.title},
                         {"NameEn", page.unit + ": " + page.title},
                         {"Level", "A1"},
                         {"LessonModuleType", page.isAudio() ? 2 : 1},
                         {"Missions", json::array()},
                         {"Vocabularies", json::array()},
                         {"Phrases", json::array()},
                         {"Questions", questions},
                         {"CoverUrl", nullptr},
                         {"VideoUrl", media},
                         {"Sentences", sentences},
                         {"Dics", json::array()}};
    const json root = {{"Id", package.folder},
                       {"Name", package.title},
                       {"NameEn", course.title + " - " + package.title},
                       {"CoverUrl", nullptr},
                       {"Modules", json::array({module})}};
    return root.dump(2) + "\n";
}

}  // namespace brisklet::demo
