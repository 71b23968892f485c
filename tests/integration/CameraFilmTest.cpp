// The camera film of a printed page (brisklet-demo-pages film), which browsers' fake cameras
// stream in the phone's tests, checked as a fair camera: a small film of a demo page played to
// the whole app headless through the `camera video` step finds the page while the film's plan
// holds it in view, where the plan puts it, and never while it is out of view. And the film
// itself: YUV4MPEG2 with its plan beside it, the same bytes from the same seed, and a clear
// error for options it cannot film.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "CommandRun.h"
#include "app/SceneNames.h"
#include "front/CameraSteps.h"
#include "front/Script.h"
#include "integration/ARPackage.h"
#include "integration/ShellApp.h"
#include "platform/nodes/ImageTracker.h"
#include "platform/nodes/TrackedTarget.h"

namespace brisklet::test {
namespace {

using nlohmann::json;

const std::string kTool = BRISKLET_BINARY_DIR "/tools/brisklet-demo-pages/brisklet-demo-pages";
const std::string kCourse = BRISKLET_SOURCE_DIR "/tools/brisklet-demo-pages/course.json";
constexpr const char* kFolder = "B1";
constexpr const char* kVideoPage = "P0101";
constexpr const char* kAudioPage = "P0102r1";
constexpr int kWidth = 320, kHeight = 240, kFrames = 60;  // 2 s at 30 frames a second

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

CommandRun film(const fs::path& page, const fs::path& out, const std::string& options) {
    return runCommand(kTool + " film " + page.string() + " " + out.string() + " " + options);
}

// This process's folder in the build tree, removed when it exits: CTest runs each test in a
// process of its own, side by side.
const fs::path& work() {
    static const struct Folder {
        fs::path path =
            fs::path(BRISKLET_BINARY_DIR) / ("camera-film-test-" + std::to_string(::getpid()));
        ~Folder() {
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
    } folder;
    return folder.path;
}

// Two pages of the demo course's first book as the course draws them, the package made from
// them, and a 320x240 film of the video page that lasts 2 s; made once per process.
struct FilmedPage {
    fs::path page, film;
    json plan;
    ArPackage package;
};

const FilmedPage& filmedPage() {
    static const FilmedPage made = [] {
        const fs::path folder = work();
        fs::remove_all(folder);
        fs::create_directories(folder / "pages");
        fs::create_directories(folder / "film");
        for (const char* name : {kVideoPage, kAudioPage}) {
            const CommandRun drawn = runCommand(kTool + " draw " + kCourse + " " + name + " " +
                                                (folder / "pages" / name).string() + ".png");
            if (drawn.status != 0) throw std::runtime_error("cannot draw: " + drawn.output);
        }
        fs::copy_file(longVideo(), folder / "pages" / (std::string(kVideoPage) + ".mp4"));
        fs::copy_file(longSound(), folder / "pages" / (std::string(kAudioPage) + ".mp3"));
        FilmedPage p{folder / "pages" / (std::string(kVideoPage) + ".png"),
                     folder / "film" / (std::string(kVideoPage) + ".y4m"),
                     {},
                     packPages(folder, kFolder)};
        const CommandRun filmed = film(p.page, p.film, "--size 320x240 --seconds 2");
        if (filmed.status != 0) throw std::runtime_error("cannot film: " + filmed.output);
        p.plan = json::parse(readFile(fs::path(p.film).replace_extension(".json")));
        return p;
    }();
    return made;
}

// The phases of the plan's frames, each run of one phase once.
std::vector<std::string> phaseRuns(const json& plan) {
    std::vector<std::string> runs;
    for (const json& frame : plan["frames"])
        if (runs.empty() || runs.back() != frame["phase"]) runs.push_back(frame["phase"]);
    return runs;
}

TEST(CameraFilm, IsYuv4mpegFramesWithTheirPlanBeside) {
    const FilmedPage& filmed = filmedPage();
    const std::string bytes = readFile(filmed.film);
    const std::string header = "YUV4MPEG2 W320 H240 F30:1 Ip A1:1 C420jpeg\n";
    ASSERT_TRUE(bytes.starts_with(header));
    const std::size_t frameBytes = std::string("FRAME\n").size() + kWidth * kHeight * 3 / 2;
    EXPECT_EQ(bytes.size(), header.size() + kFrames * frameBytes);
    EXPECT_EQ(bytes.compare(header.size() + 7 * frameBytes, 6, "FRAME\n"), 0);

    const json& plan = filmed.plan;
    EXPECT_EQ(plan["film"], "P0101.y4m");
    EXPECT_EQ(plan["frameCount"], kFrames);
    ASSERT_EQ(plan["frames"].size(), static_cast<std::size_t>(kFrames));
    EXPECT_EQ(phaseRuns(plan),
              (std::vector<std::string>{"desk", "entering", "held", "tilted", "leaving", "desk"}));
    std::map<std::string, std::set<std::string>> views;  // by phase
    for (const json& frame : plan["frames"]) views[frame["phase"]].insert(frame["view"]);
    EXPECT_EQ(views["desk"], std::set<std::string>{"none"});
    EXPECT_EQ(views["held"], std::set<std::string>{"whole"});
    EXPECT_TRUE(views["entering"].contains("part"));
    EXPECT_TRUE(views["leaving"].contains("part"));

    // Tilted back, the page's top edge narrows against its bottom one: most at 45 degrees.
    double narrowest = 1;
    for (const json& frame : plan["frames"]) {
        const json& c = frame["corners"];
        const double top = std::hypot(c[1][0].get<double>() - c[0][0].get<double>(),
                                      c[1][1].get<double>() - c[0][1].get<double>());
        const double bottom = std::hypot(c[2][0].get<double>() - c[3][0].get<double>(),
                                         c[2][1].get<double>() - c[3][1].get<double>());
        narrowest = std::min(narrowest, top / bottom);
    }
    EXPECT_LT(narrowest, 0.85);
    EXPECT_GT(narrowest, 0.6);
}

TEST(CameraFilm, TheSameSeedGivesTheSameFilm) {
    const FilmedPage& filmed = filmedPage();
    const fs::path again = work() / "film" / "again.y4m", other = work() / "film" / "other.y4m";
    ASSERT_EQ(film(filmed.page, again, "--size 320x240 --seconds 2").status, 0);
    ASSERT_EQ(film(filmed.page, other, "--size 320x240 --seconds 2 --seed 2").status, 0);
    EXPECT_EQ(readFile(again), readFile(filmed.film));
    EXPECT_NE(readFile(other), readFile(filmed.film));
    EXPECT_EQ(json::parse(readFile(work() / "film" / "again.json"))["frames"],
              filmedPage().plan["frames"]);
}

TEST(CameraFilm, RefusesWhatItCannotFilm) {
    const fs::path page = filmedPage().page, out = work() / "film" / "refused.y4m";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"--size 321x240", "must be even"},      {"--size 640", "WIDTHxHEIGHT"},
        {"--size 640x480x2", "WIDTHxHEIGHT"},    {"--fps 0", "frame rate"},
        {"--seconds 0.5", "at least 30 frames"}, {"--seconds nan", "at least 30 frames"},
    };
    for (const auto& [options, message] : cases) {
        SCOPED_TRACE(options);
        const CommandRun run = film(page, out, options);
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find(message), std::string::npos) << run.output;
    }
    const CommandRun missing = film(work() / "no-such-page.png", out, "");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.output.find("cannot read the picture"), std::string::npos) << missing.output;
    const CommandRun unwritable = film(page, work() / "no-such-folder" / "film.y4m", "");
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_NE(unwritable.output.find("cannot write"), std::string::npos) << unwritable.output;
}

const TrackedTarget* targetNamed(ImageTracker& tracker, const std::string& name) {
    for (const TrackedTarget* target : tracker.targetBehaviours())
        if (target->trackableName == name) return target;
    return nullptr;
}

// The farthest a found corner lies from where the plan puts it, in frame pixels.
double cornerError(const CameraQuad& found, const json& planned) {
    double worst = 0;
    for (std::size_t i = 0; i < found.size(); ++i)
        worst = std::max(worst, std::hypot(found[i].x - planned[i][0].get<double>(),
                                           found[i].y - planned[i][1].get<double>()));
    return worst;
}

TEST(CameraFilm, TheAppFindsThePageWhileTheFilmHoldsItAndNeverOutOfView) {
    const FilmedPage& filmed = filmedPage();
    const fs::path folder = freshFolder("camera-film");
    ShellApp app(folder);
    fs::copy(filmed.package.installed, folder / "data" / kFolder, fs::copy_options::recursive);
    app.state().alpha_menu.ARName = kFolder;
    app.start(scenes::packageScene(kFolder));
    ScriptRunner runner(app.engine());
    registerCameraSteps(runner, app.engine());
    // The loader takes the pages up after 0.1 s; from then on each frame reads one of the film.
    std::istringstream script("frames 6\ncamera video " + filmed.film.string() + "\n");
    ASSERT_EQ(runner.run(script, "film.txt"), 0) << runner.error();

    ImageTracker& tracker = app.engine().require<ImageTracker>();
    int held = 0, heldFound = 0;
    double worstError = 0;
    for (const json& planned : filmed.plan["frames"]) {
        SCOPED_TRACE("frame " + planned["frame"].dump() + ", " + planned["phase"].dump());
        app.engine().runFrames(1);
        const TrackedTarget* page = targetNamed(tracker, kVideoPage);
        const TrackedTarget* other = targetNamed(tracker, kAudioPage);
        ASSERT_TRUE(page && other);
        EXPECT_FALSE(other->isFound()) << "only the filmed page is found";
        if (planned["view"] == "none") {
            EXPECT_FALSE(page->isFound()) << "out of view";
        }
        if (page->isFound() && planned["view"] == "whole")
            worstError = std::max(worstError, cornerError(page->corners(), planned["corners"]));
        if (planned["phase"] == "held") {
            ++held;
            heldFound += page->isFound();
        }
    }
    EXPECT_GE(heldFound * 10, held * 8) << heldFound << " of " << held << " held frames found";
    // Within a few pixels in every frame, tilted too: the plan's corners are the film's, frame
    // for frame.
    EXPECT_LT(worstError, 0.02 * kHeight) << "found where the plan puts the page";
    fs::remove_all(folder);
}

}  // namespace
}  // namespace brisklet::test
