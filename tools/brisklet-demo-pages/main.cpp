// brisklet-demo-pages: the demo course's pictures and lesson files, made from course.json.
//   brisklet-demo-pages pages COURSE                       FOLDER PAGE KIND, one page a line
//   brisklet-demo-pages sentences COURSE PAGE              the page's English sentences
//   brisklet-demo-pages describe COURSE PAGE               what the page is made from
//   brisklet-demo-pages draw COURSE PAGE OUT.png [--width W]
//   brisklet-demo-pages still COURSE PAGE OUT.png          its lesson video's picture
//   brisklet-demo-pages card --title T --line L OUT.png [--seed-name N] [--width W]
//   brisklet-demo-pages lesson COURSE PAGE TIMINGS OUT.json
// TIMINGS holds one "BEGIN_MS END_MS" line per sentence: where the sentence is spoken.

#include <CLI/CLI.hpp>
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

std::vector<std::pair<int, int>> readTimings(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw CourseError("cannot open " + path);
    std::vector<std::pair<int, int>> windows;
    int begin = 0, end = 0;
    while (in >> begin >> end) windows.emplace_back(begin, end);
    if (!in.eof()) throw CourseError(path + ": expected two whole numbers a line");
    return windows;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Draws the Brisklet AR demo course's pages and writes its lesson files"};
    app.require_subcommand(1);
    std::string coursePath, pageName, out, timings, title, line, seedName = "card";
    int width = 0;

    auto* pages = app.add_subcommand("pages", "list the pages: folder, name, audio or video");
    pages->add_option("course", coursePath)->required();
    auto* sentences = app.add_subcommand("sentences", "print a page's English sentences");
    auto* describe =
        app.add_subcommand("describe", "print what a page is made from, to tell when it changed");
    auto* draw = app.add_subcommand("draw", "draw a printed page");
    auto* still = app.add_subcommand("still", "draw the picture of a page's lesson video");
    auto* lesson = app.add_subcommand("lesson", "write a page's lesson file");
    for (auto* command : {sentences, describe, draw, still, lesson}) {
        command->add_option("course", coursePath)->required();
        command->add_option("page", pageName)->required();
    }
    lesson->add_option("timings", timings, "one BEGIN_MS END_MS line per sentence")->required();
    for (auto* command : {draw, still, lesson}) command->add_option("out", out)->required();
    draw->add_option("--width", width, "picture width in pixels (default 1240)");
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
        const auto [package, page] = course.find(pageName);
        if (sentences->parsed()) {
            for (const Sentence& sentence : page->sentences) std::cout << sentence.en << '\n';
        } else if (describe->parsed()) {
            std::cout << page->description << '\n';
        } else if (draw->parsed()) {
            const cv::Size size =
                width > 0 ? cv::Size(width, width * kPageSize.height / kPageSize.width) : kPageSize;
            writePicture(out, drawPage(course, *package, *page, size));
        } else if (still->parsed()) {
            writePicture(out, drawStill(*page));
        } else if (lesson->parsed()) {
            std::ofstream file(out, std::ios::binary);
            file << lessonFileText(course, *package, *page, readTimings(timings));
            if (!file.flush()) throw CourseError("cannot write " + out);
        }
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "brisklet-demo-pages: " << e.what() << '\n';
        return 1;
    }
}
