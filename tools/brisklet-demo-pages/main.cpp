// brisklet-demo-pages: the demo course's pictures and lesson files, made from course.json.
// NAME is a page (a printed page of a book) or a clip (a video packaged with the app).
//   brisklet-demo-pages pages COURSE                 FOLDER PAGE audio|video, one page a line
//   brisklet-demo-pages packages COURSE              FOLDER TITLE, one book a line
//   brisklet-demo-pages clips COURSE                 NAME LESSON ("-" for none), one clip a line
//   brisklet-demo-pages sentences COURSE NAME        its English sentences, one a line
//   brisklet-demo-pages describe COURSE NAME         what it is made from, to tell when it changed
//   brisklet-demo-pages draw COURSE PAGE OUT.png [--width W]   the printed page
//   brisklet-demo-pages still COURSE NAME OUT.png    the picture of its video
//   brisklet-demo-pages lesson COURSE NAME TIMINGS OUT.json
//   brisklet-demo-pages ar-scene COURSE FOLDER OUT.json   what the book's AR scene shows
//   brisklet-demo-pages menu-title COURSE MENU       the course menu's name, as a JSON text
//   brisklet-demo-pages card --title T [--line L] [--seed-name N] [--width W] OUT.png
//   brisklet-demo-pages film PAGE.png OUT.y4m [--seconds S] [--size WxH] [--fps F] [--seed N]
//                                                    a camera's film of the page, and OUT.json
// TIMINGS holds one "BEGIN_MS END_MS" line per sentence: where the sentence is spoken.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>

#include "Course.h"
#include "Film.h"
#include "PageArt.h"

namespace {

using namespace brisklet::demo;

using brisklet::Error;
using brisklet::Result;

Result<> writePicture(const std::string& path, const cv::Mat& picture) {
    if (!cv::imwrite(path, picture)) return Error{"cannot write " + path};
    return {};
}

Result<> writeText(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary);
    file << text;
    if (!file.flush()) return Error{"cannot write " + path};
    return {};
}

Result<> writeText(const std::string& path, const Result<std::string>& text) {
    if (!text.ok()) return Error{text.error()};
    return writeText(path, *text);
}

Result<Windows> readTimings(const std::string& path) {
    std::ifstream in(path);
    if (!in) return Error{"cannot open " + path};
    Windows windows;
    int begin = 0, end = 0;
    while (in >> begin >> end) windows.emplace_back(begin, end);
    if (!in.eof()) return Error{path + ": expected two whole numbers a line"};
    return windows;
}

// The page or clip of that name.
struct Item {
    const Package* package = nullptr;
    const Page* page = nullptr;
    const Clip* clip = nullptr;
};

Result<Item> findItem(const Course& course, const std::string& name) {
    const auto [package, page] = course.findPage(name);
    Item item{package, page, course.findClip(name)};
    if (!item.page && !item.clip) return Error{"the course has no page or clip " + name};
    return item;
}

struct Arguments {
    std::string coursePath, name, out, timings, title, line, seedName = "card", folder, menu;
    int width = 0;
    std::string picture, filmSize = "640x480";
    FilmOptions film;
};

struct Commands {
    CLI::App *pages, *packages, *clips, *sentences, *describe, *draw, *still, *lesson, *arScene,
        *menuTitle, *card, *film;
};

// The subcommand of a course, once it is read.
Result<> runOnCourse(const Commands& c, const Arguments& a, const Course& course) {
    if (c.pages->parsed()) {
        for (const Package& package : course.packages)
            for (const Page& page : package.pages)
                std::cout << package.folder << ' ' << page.name << ' '
                          << (page.isAudio() ? "audio" : "video") << '\n';
        return {};
    }
    if (c.packages->parsed()) {
        for (const Package& package : course.packages)
            std::cout << package.folder << ' ' << package.title << '\n';
        return {};
    }
    if (c.clips->parsed()) {
        for (const Clip& clip : course.clips)
            std::cout << clip.name << ' ' << (clip.lesson.empty() ? "-" : clip.lesson) << '\n';
        return {};
    }
    if (c.arScene->parsed()) {
        const auto package = std::find_if(course.packages.begin(), course.packages.end(),
                                          [&](const Package& p) { return p.folder == a.folder; });
        if (package == course.packages.end()) return Error{"the course has no book " + a.folder};
        return writeText(a.out, arSceneText(*package, "lessons"));
    }
    if (c.menuTitle->parsed()) {
        const auto title = course.menus.find(a.menu);
        if (title == course.menus.end()) return Error{"the course names no menu " + a.menu};
        std::cout << nlohmann::json(title->second).dump() << '\n';
        return {};
    }
    TRY(const Item item, findItem(course, a.name));
    const auto& spoken = item.page ? item.page->sentences : item.clip->sentences;
    if (c.sentences->parsed()) {
        for (const Sentence& sentence : spoken) std::cout << sentence.en << '\n';
    } else if (c.describe->parsed()) {
        std::cout << (item.page ? item.page->description : item.clip->description) << '\n';
    } else if (c.draw->parsed()) {
        if (!item.page) return Error{a.name + " is a clip, not a printed page"};
        const cv::Size size = a.width > 0
                                  ? cv::Size(a.width, a.width * kPageSize.height / kPageSize.width)
                                  : kPageSize;
        return writePicture(a.out, drawPage(course, *item.package, *item.page, size));
    } else if (c.still->parsed()) {
        return writePicture(a.out, item.page ? drawStill(*item.page)
                                             : drawCard(item.clip->title, item.clip->line,
                                                        seedOf(item.clip->name)));
    } else if (c.lesson->parsed()) {
        TRY(const Windows windows, readTimings(a.timings));
        return writeText(a.out, item.page
                                    ? lessonFileText(course, *item.package, *item.page, windows)
                                    : lessonFileText(course, *item.clip, windows));
    }
    return {};
}

// WIDTHxHEIGHT, as the command line gives a film's size.
Result<cv::Size> parseSize(const std::string& text) {
    cv::Size size;
    char by = 0, rest = 0;
    if (std::sscanf(text.c_str(), "%d%c%d%c", &size.width, &by, &size.height, &rest) != 3 ||
        by != 'x')
        return Error{"a size is WIDTHxHEIGHT, such as 640x480, not '" + text + "'"};
    return size;
}

// The film of a page picture, with its frames' plan beside it (OUT's name, .json).
Result<> film(const Arguments& a) {
    FilmOptions options = a.film;
    TRY(options.size, parseSize(a.filmSize));
    const cv::Mat page = cv::imread(a.picture, cv::IMREAD_COLOR);
    if (page.empty()) return Error{"cannot read the picture " + a.picture};
    return writeFilm(page, options, a.out,
                     std::filesystem::path(a.out).replace_extension(".json").string());
}

Result<> run(const Commands& c, const Arguments& a) {
    if (c.film->parsed()) return film(a);
    if (c.card->parsed()) {
        const cv::Size size = a.width > 0 ? cv::Size(a.width, a.width * 9 / 16) : kStillSize;
        return writePicture(a.out, drawCard(a.title, a.line, seedOf(a.seedName), size));
    }
    TRY(const Course course, loadCourse(a.coursePath));
    return runOnCourse(c, a, course);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Draws the Brisklet AR demo course's pages and writes its lesson files"};
    app.require_subcommand(1);
    Arguments a;
    Commands c{};
    c.pages = app.add_subcommand("pages", "list the pages: folder, name, audio or video");
    c.packages = app.add_subcommand("packages", "list the books: folder and title");
    c.clips = app.add_subcommand("clips", "list the clips: name and lesson file");
    for (auto* command : {c.pages, c.packages, c.clips})
        command->add_option("course", a.coursePath)->required();
    c.sentences = app.add_subcommand("sentences", "print the English sentences");
    c.describe = app.add_subcommand("describe", "print what a page or clip is made from");
    c.draw = app.add_subcommand("draw", "draw a printed page");
    c.still = app.add_subcommand("still", "draw the picture of a page's or clip's video");
    c.lesson = app.add_subcommand("lesson", "write a lesson file");
    for (auto* command : {c.sentences, c.describe, c.draw, c.still, c.lesson}) {
        command->add_option("course", a.coursePath)->required();
        command->add_option("name", a.name, "page or clip")->required();
    }
    c.lesson->add_option("timings", a.timings, "one BEGIN_MS END_MS line per sentence")->required();
    for (auto* command : {c.draw, c.still, c.lesson}) command->add_option("out", a.out)->required();
    c.draw->add_option("--width", a.width, "picture width in pixels (default 1240)");
    c.arScene = app.add_subcommand("ar-scene", "write what a book's AR scene shows");
    c.arScene->add_option("course", a.coursePath)->required();
    c.arScene->add_option("folder", a.folder, "the book's package folder")->required();
    c.arScene->add_option("out", a.out)->required();
    c.menuTitle = app.add_subcommand("menu-title", "print a course menu's name as a JSON text");
    c.menuTitle->add_option("course", a.coursePath)->required();
    c.menuTitle->add_option("menu", a.menu, "the menu: v1a, v1b, v1c or lesson")->required();
    c.card = app.add_subcommand("card", "draw a title card");
    c.card->add_option("--title", a.title)->required();
    c.card->add_option("--line", a.line);
    c.card->add_option("--seed-name", a.seedName, "a word the shapes are drawn from");
    c.card->add_option("--width", a.width, "picture width in pixels, 16:9 (default 480)");
    c.card->add_option("out", a.out)->required();
    c.film = app.add_subcommand("film", "film a printed page as a hand-held camera sees it");
    c.film->add_option("page", a.picture, "the page picture (PNG or JPEG)")->required();
    c.film->add_option("out", a.out, "the film (YUV4MPEG2); its plan goes beside it as .json")
        ->required();
    c.film->add_option("--seconds", a.film.seconds, "how long it lasts (default 6)");
    c.film->add_option("--size", a.filmSize, "WIDTHxHEIGHT, even (default 640x480)");
    c.film->add_option("--fps", a.film.fps, "frames a second (default 30)");
    c.film->add_option("--seed", a.film.seed, "the desk, side, shake and grain (default 1)");
    CLI11_PARSE(app, argc, argv);

    Result<> done = Error{"nothing was run"};
    try {
        done = run(c, a);
    } catch (const std::exception& e) {  // OpenCV draws and writes pictures through exceptions
        done = Error{e.what()};
    }
    if (!done.ok()) {
        std::cerr << "brisklet-demo-pages: " << done.error() << '\n';
        return 1;
    }
    return 0;
}
