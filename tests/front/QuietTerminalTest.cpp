// What the brisklet executable prints on its terminal and what its log file keeps, run from
// outside with a headless script.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "CommandRun.h"
#include "integration/ARPackage.h"

namespace brisklet::test {
namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::size_t countOf(const std::string& text, const std::string& fragment) {
    std::size_t n = 0;
    for (auto at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1))
        ++n;
    return n;
}

// A course menu whose first package is installed, and a script that opens it in its AR scene,
// finds its video page and plays it for three seconds (as examples/ar_pages.txt begins).
struct PlayingPage {
    TempFolder root;
    fs::path data = root.path() / "data", assets = root.path() / "assets",
             log = root.path() / "state" / "brisklet.log";
    PlayingPage() {
        const ArPackage package = packArPackage(root.path() / "work", "B1", "P0101", "P0102r1");
        fs::create_directories(assets / "catalogues");
        fs::create_directories(data);
        fs::copy(package.installed, data / "B1", fs::copy_options::recursive);
        fs::copy_file(package.out / "B1.txt", assets / "B1.txt");
        std::ifstream entry(package.out / "B1.catalogue.json");
        std::ofstream(assets / "catalogues" / "v1a.json")
            << nlohmann::json{{"packages", {nlohmann::json::parse(entry)}}}.dump();
    }
    // Plays the page for `seconds`, then dumps to playing.json.
    CommandRun run(double seconds, const std::string& flags) {
        std::ofstream(root.path() / "play.txt")
            << "press alpha_menu.btn_e_menu\nframes 1\npress DownLoadCtrl.SetLesson 0\n"
               "frames 2\npress DownLoadCtrl.IntoLesson\nframes 6\nwait 2.3\n"
               "camera page P0101\nwait "
            << seconds << "\ndump playing.json\n";
        return runCommand("cd " + root.path().string() +
                          " && " BRISKLET_BINARY_DIR
                          "/src/brisklet --headless --script play.txt"
                          " --start-scene AR_schoool_preview_topmenu --camera none --data-root " +
                          data.string() + " --asset-root " + assets.string() + " --app-data-root " +
                          (root.path() / "app").string() + " --log-file " + log.string() + " " +
                          flags);
    }
};

std::ptrdiff_t lines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

TEST(QuietTerminal, APlayingPagePrintsAFewLinesAndTheLogFileFoldsItsRepeats) {
    PlayingPage page;
    // What the start and the finding print, whatever this machine lacks, to compare with.
    const CommandRun found = page.run(0.2, "");
    ASSERT_EQ(found.status, 0) << found.output;
    const std::ptrdiff_t foundLogLines = lines(readText(page.log));

    const CommandRun run = page.run(3.2, "");
    ASSERT_EQ(run.status, 0) << run.output;
    const nlohmann::json dump = nlohmann::json::parse(readText(page.root.path() / "playing.json"));
    std::size_t everyFrame = 0;  // the video panel's mask refresh writes one line a frame
    for (const auto& line : dump["log"]) everyFrame += line["text"] == "(0.00, 0.00)";
    EXPECT_GE(everyFrame, 80u);
    EXPECT_LE(lines(run.output) - lines(found.output), 2) << found.output << "\n---\n"
                                                          << run.output;
    EXPECT_LE(lines(run.output), 12) << run.output;

    // The file, too, takes the line written every frame once, then its count.
    const std::string file = readText(page.log);
    EXPECT_EQ(countOf(file, "[info] (0.00, 0.00)\n"), 1u) << file.substr(0, 2000);
    EXPECT_EQ(countOf(file, "[info] (the line above came " + std::to_string(everyFrame - 1) +
                                " more times)\n"),
              1u)
        << file;
    EXPECT_LT(lines(file), std::ptrdiff_t(dump["log"].size()) / 2);
    EXPECT_LE(lines(file) - foundLogLines, 4) << file;

    // Asked for every line, the terminal still shows a line that repeats only once, counted.
    const CommandRun chatty = page.run(3.2, "--log-level info --log-file ''");
    ASSERT_EQ(chatty.status, 0) << chatty.output;
    EXPECT_EQ(countOf(chatty.output, "[info] (0.00, 0.00)\n"), 1u) << chatty.output;
    EXPECT_NE(chatty.output.find("(the line above came "), std::string::npos) << chatty.output;
    EXPECT_LT(lines(chatty.output), std::ptrdiff_t(dump["log"].size()) / 2);
}

TEST(QuietTerminal, ColourMarkupIsStrippedWhenNotATerminal) {
    PlayingPage page;
    // Dataset data the size the file list expects, but garbage: a marked-up error.
    const fs::path dat = page.data / "B1" / "B1.dat";
    const std::string garbage(fs::file_size(dat), 'x');
    std::ofstream(dat) << garbage;
    const CommandRun run = page.run(1, "");
    EXPECT_NE(run.output.find("[error] Failed to load dataset: '"), std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("<color"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find('\033'), std::string::npos) << run.output;
    const std::string file = readText(page.log);
    EXPECT_NE(file.find("[error] Failed to load dataset: '"), std::string::npos) << file;
    EXPECT_EQ(file.find("<color"), std::string::npos);
}

}  // namespace
}  // namespace brisklet::test
