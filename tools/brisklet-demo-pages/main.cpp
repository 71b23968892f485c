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
//   brisklet-demo-pages card --title T [--line L] [--seed-name N] [--width W] OUT.png
// TIMINGS holds one "BEGIN_MS END_MS" line per sentence: where the sentence is spoken.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <fstream>
#include <iostream>
#include <opencv2/imgcodecs.hpp>

#include "Course.h"
#include "PageArt.h"

namespace {

using namespace brisklet::demo;

void writePicture(const std::string& path, const cv::Mat& picture) {
    if (!cv::imwrite(path, picture)) throw CourseError("cannot write " + path);
}

void writeText(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary);
    file << text;
    if (!file.flush()) throw CourseError("cannot write " + path);
}

Windows readTimings(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw CourseError("cannot open " + path);
    Windows windows;
    int begin = 0, end = 0;
    while (in >> begin >> end) windows.emplace_back(begin, end);
    if (!in.eof()) throw CourseError(path + ": expected two whole numbers a line");
    return windows;
}

// The page or clip of that name.
struct Item {
    const Package* package = nullptr;
    const Page* page = nullptr;
    const Clip* clip = nullptr;
};

Item findItem(const Course& course, const std::string& name) {
    const auto [package, page] = course.findPage(name);
    Item item{package, page, course.findClip(name)};
    if (!item.page && !item.clip) throw CourseError("the course has no page or clip " + name);
    return item;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Draws the Brisklet AR demo course's pages and writes its lesson files"};
    app.require_subcommand(1);
    std::string coursePath, name, out, timings, title, line, seedName = "card";
    int width = 0;

    auto* pages = app.add_subcommand("pages", "list the pages: folder, name, audio or video");
    auto* packages = app.add_subcommand("packages", "list the books: folder and title");
    auto* clips = app.add_subcommand("clips", "list the clips: name and lesson file");
    for (auto* command : {pages, packages, clips})
        command->add_option("course", coursePath)->required();
    auto* sentences = app.add_subcommand("sentences", "print the English sentences");
    auto* describe = app.add_subcommand("describe", "print what a page or clip is made from");
    auto* draw = app.add_subcommand("draw", "draw a printed page");
    auto* still = app.add_subcommand("still", "draw the picture of a page's or clip's video");
    auto* lesson = app.add_subcommand("lesson", "write a lesson file");
    for (auto* command : {sentences, describe, draw, still, lesson}) {
        command->add_option("course", coursePath)->required();
        command->add_option("name", name, "page or clip")->required();
    }
    lesson->add_option("timings", timings, "one BEGIN_MS END_MS line per sentence")->required();
    for (auto* command : {draw, still, lesson}) command->add_option("out", out)->required();
    draw->add_option("--width", width, "picture width in pixels (default 1240)");
    auto* arScene = app.add_subcommand("ar-scene", "write what a book's AR scene shows");
    std::string folder;
    arScene->add_option("course", coursePath)->required();
    arScene->add_option("folder", folder, "the book's package folder")->required();
    arScene->add_option("out", out)->required();
    auto* card = app.add_subcommand("card", "draw a title card");
    card->add_option("--title", title)->required();
    card->add_option("--line", line);
    card->add_option("--seed-name", seedName, "a word the shapes are drawn from");
    card->add_option("--width", width, "picture width in pixels, 16:9 (default 480)");
    card->add_option("out", out)->required();
    CLI11_PARSE(app, argc, argv);

    try {
        if (card->parsed()) {
            const cv::Size size = width > 0 ? cv::Size(width, width * 9 / 16) : kStillSize;
            writePicture(out, drawCard(title, line, seedOf(seedName), size));
            return 0;
        }
        const Course course = loadCourse(coursePath);
        if (pages->parsed()) {
            for (const Package& package : course.packages)
                for (const Page& page : package.pages)
                    std::cout << package.folder << ' ' << page.name << ' '
                              << (page.isAudio() ? "audio" : "video") << '\n';
            return 0;
        }
        if (packages->parsed()) {
            for (const Package& package : course.packages)
                std::cout << package.folder << ' ' << package.title << '\n';
            return 0;
        }
        if (clips->parsed()) {
            for (const Clip& clip : course.clips)
                std::cout << clip.name << ' ' << (clip.lesson.empty() ? "-" : clip.lesson) << '\n';
            return 0;
        }
        if (arScene->parsed()) {
            const auto package = std::find_if(course.packages.begin(), course.packages.end(),
                                              [&](const Package& p) { return p.folder == folder; });
            if (package == course.packages.end())
                throw CourseError("the course has no book " + folder);
            writeText(out, arSceneText(*package, "lessons"));
            return 0;
        }
        const Item item = findItem(course, name);
        const auto& spoken = item.page ? item.page->sentences : item.clip->sentences;
        if (sentences->parsed()) {
            for (const Sentence& sentence : spoken) std::cout << sentence.en << '\n';
        } else if (describe->parsed()) {
            std::cout << (item.page ? item.page->description : item.clip->description) << '\n';
        } else if (draw->parsed()) {
            if (!item.page) throw CourseError(name + " is a clip, not a printed page");
            const cv::Size size =
                width > 0 ? cv::Size(width, width * kPageSize.height / kPageSize.width) : kPageSize;
            writePicture(out, drawPage(course, *item.package, *item.page, size));
        } else if (still->parsed()) {
            writePicture(out, item.page ? drawStill(*item.page)
                                        : drawCard(item.clip->title, item.clip->line,
                                                   seedOf(item.clip->name)));
        } else if (lesson->parsed()) {
            const Windows windows = readTimings(timings);
            writeText(out, item.page ? lessonFileText(course, *item.package, *item.page, windows)
                                     : lessonFileText(course, *item.clip, windows));
        }
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "brisklet-demo-pages: " << e.what() << '\n';
        return 1;
    }
}
