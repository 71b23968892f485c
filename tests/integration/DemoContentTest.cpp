// The demo course as scripts/make-demo-content makes it (into a folder of the build tree, which
// then caches it for the next run), checked the way the app and the demo server use it: the
// package ZIPs against their file lists and catalogues, a media file of the right kind per page,
// lesson files that bind with windows inside their media, every printed page recognised as
// itself, the real demo server serving the ZIPs and signing the demo account in, the demo tour,
// and a second run that makes nothing.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>
#include <set>
#include <string>
#include <vector>

#include "content/LessonRecords.h"
#include "content/TargetKind.h"
#include "integration/ShellApp.h"
#include "platform/fetch/CurlFetchService.h"
#include "platform/log/Log.h"
#include "platform/tracking/Dataset.h"
#include "platform/tracking/Recogniser.h"
#include "platform/tracking/Synthetic.h"
#include "platform/zip/ZipArchive.h"

extern char** environ;

namespace brisklet::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kDemo = fs::path(BRISKLET_BINARY_DIR) / "demo-content-test";
const std::string kDemoPassword = "brisklet-demo";  // the documented default of the setting

struct Program {
    int status = -1;
    std::string output;  // standard output and standard error together
};

// Runs a program without a shell and waits for it. The demo password setting is left out of its
// environment, so the content script uses the documented default.
Program run(std::vector<std::string> arguments) {
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e)
        if (!std::string_view(*e).starts_with("BRISKLET_DEMO_PASSWORD=")) envp.push_back(*e);
    envp.push_back(nullptr);
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    Program result;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        result.output.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeEnds[0]);
    if (failed != 0) return {-1, "cannot start " + arguments[0]};
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Makes (or brings up to date) the demo content. Each test runs in a process of its own and
// CTest may run them side by side, so one at a time holds a lock.
Program makeDemoContent() {
    fs::create_directories(kDemo.parent_path());
    const std::string lockPath = kDemo.string() + ".lock";
    const int lock = ::open(lockPath.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
    ::flock(lock, LOCK_EX);
    Program made = run(
        {BRISKLET_SOURCE_DIR "/scripts/make-demo-content", BRISKLET_BINARY_DIR, kDemo.string()});
    ::close(lock);
    return made;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

json readJson(const fs::path& path) { return json::parse(readFile(path)); }

// Seconds of a media file, as ffprobe reads it; 0 if it cannot.
double mediaSeconds(const fs::path& path) {
    const Program probe = run({"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of",
                               "default=noprint_wrappers=1:nokey=1", path.string()});
    return probe.status == 0 ? std::atof(probe.output.c_str()) : 0;
}

// The demo server on a free loopback port with the demo content, stopped at the end.
class DemoServer {
public:
    explicit DemoServer(std::vector<std::string> extra = {}) {
        int pipeEnds[2];
        if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return;
        std::vector<std::string> arguments = {BRISKLET_BINARY_DIR
                                              "/tools/brisklet-demo-server/brisklet-demo-server",
                                              "serve",
                                              "--port",
                                              "0",
                                              "--accounts",
                                              (kDemo / "accounts.json").string(),
                                              "--global-dir",
                                              (kDemo / "content/global").string(),
                                              "--china-dir",
                                              (kDemo / "content/china").string(),
                                              "--quiet"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (std::string& a : arguments) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        const int failed = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeEnds[1]);
        if (failed != 0) m_pid = -1;
        // The first line names the address; the pipe stays open so later lines have a reader.
        m_output = pipeEnds[0];
        std::string line;
        for (char c; m_pid > 0 && ::read(m_output, &c, 1) == 1 && c != '\n';) line += c;
        const std::string prefix = "listening on ";
        if (line.starts_with(prefix)) m_address = line.substr(prefix.size());
    }
    ~DemoServer() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_output >= 0) ::close(m_output);
    }
    const std::string& address() const { return m_address; }

private:
    pid_t m_pid = -1;
    int m_output = -1;
    std::string m_address;
};

// Runs a request to its end on the real fetch service (at most 20 seconds).
std::shared_ptr<Fetch> fetchToEnd(CurlFetchService& service, FetchRequest request) {
    auto fetch = service.request(std::move(request));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    service.pump(0);
    while (!fetch->isDone() && std::chrono::steady_clock::now() < deadline) {
        service.waitForActivity(std::chrono::milliseconds(50));
        service.pump(0);
    }
    return fetch;
}

class DemoContent : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_made = makeDemoContent(); }
    static void TearDownTestSuite() { fs::remove_all(installRoot()); }

    // Where this process installs packages: tests may run side by side.
    static fs::path installRoot() {
        return kDemo.parent_path() / ("demo-content-test-install-" + std::to_string(::getpid()));
    }
    void SetUp() override {
        ASSERT_EQ(s_made.status, 0) << "make-demo-content failed:\n" << s_made.output;
    }

    // Every package that a course menu's catalogue lists, once, by folder.
    static std::map<std::string, json> catalogued() {
        std::map<std::string, json> packages;
        for (const char* menu : {"v1a", "v1b", "v1c", "lesson"}) {
            const json catalogue =
                readJson(kDemo / "assets/catalogues" / (std::string(menu) + ".json"));
            for (const json& entry : catalogue["packages"]) packages[entry["folder"]] = entry;
        }
        return packages;
    }

    // A package's ZIP installed as the app installs it: every entry a file in one folder.
    static fs::path install(const std::string& folder, const std::string& zipFile) {
        const fs::path target = installRoot() / folder;
        fs::remove_all(target);
        fs::create_directories(target);
        const std::string bytes = readFile(kDemo / "content/global" / (zipFile + ".zip"));
        auto opened =
            ZipArchive::open({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
        EXPECT_TRUE(opened.ok()) << opened.error();
        if (!opened.ok()) return target;
        for (const ZipEntry& entry : opened->entries()) {
            auto reader = opened->openEntry(entry);
            EXPECT_TRUE(reader.ok()) << reader.error();
            if (!reader.ok()) continue;
            std::ofstream out(target / entry.name, std::ios::binary);
            std::vector<std::uint8_t> chunk(65536);
            Result<std::size_t> n = reader->read(chunk);
            for (; n.ok() && *n > 0; n = reader->read(chunk))
                out.write(reinterpret_cast<const char*>(chunk.data()), static_cast<long>(*n));
            EXPECT_TRUE(reader->atEnd()) << entry.name << ": " << (n.ok() ? "" : n.error());
        }
        return target;
    }

    static inline Program s_made;
};

TEST_F(DemoContent, PackagesMatchTheirFileListsCataloguesAndPages) {
    const auto packages = catalogued();
    ASSERT_GE(packages.size(), 2u);
    for (const auto& [folder, entry] : packages) {
        SCOPED_TRACE(folder);
        const std::string zipFile = entry["zipFile"];
        const fs::path zip = kDemo / "content/global" / (zipFile + ".zip");
        ASSERT_TRUE(fs::exists(zip));
        EXPECT_EQ(entry["zipSize"].get<std::int64_t>(),
                  static_cast<std::int64_t>(fs::file_size(zip)));
        EXPECT_EQ(readFile(zip), readFile(kDemo / "content/china" / (zipFile + ".zip")))
            << "both content servers serve the same package";

        // The file list names exactly the ZIP's entries with their installed sizes.
        std::map<std::string, std::uint64_t> listed;
        const json fileList = readJson(kDemo / "assets" / (folder + ".txt"));
        for (const json& file : fileList["data"])
            listed[file["name"]] = file["size"].get<std::uint64_t>();
        const fs::path installed = install(folder, zipFile);
        std::map<std::string, std::uint64_t> written;
        for (const auto& file : fs::directory_iterator(installed))
            written[file.path().filename().string()] = file.file_size();
        EXPECT_EQ(listed, written);

        // A media file of its page's kind for every page, and nothing else.
        const Result<Dataset> loaded = loadDataset(installed / (folder + ".xml"));
        ASSERT_TRUE(loaded) << loaded.error();
        std::set<std::string> expected = {folder + ".xml", folder + ".dat"};
        int audioPages = 0;
        for (const ImageTarget& target : loaded->targets) {
            audioPages += isAudioTarget(target.name);
            expected.insert(target.name + (isAudioTarget(target.name) ? ".mp3" : ".mp4"));
        }
        std::set<std::string> names;
        for (const auto& [name, size] : listed) names.insert(name);
        EXPECT_EQ(names, expected);
        EXPECT_GE(loaded->targets.size(), 4u);
        EXPECT_GE(audioPages, 1);
        EXPECT_LT(audioPages, static_cast<int>(loaded->targets.size()));
    }
}

// A course menu is named like the printed books it holds: the menu of one book by that book's
// name, as its cover and its package call it ("Book 1" for "Book 1: Hello and Home").
TEST_F(DemoContent, EachCourseMenuIsNamedLikeTheBooksItHolds) {
    for (const char* menu : {"v1a", "v1b", "v1c", "lesson"}) {
        SCOPED_TRACE(menu);
        const json catalogue =
            readJson(kDemo / "assets/catalogues" / (std::string(menu) + ".json"));
        ASSERT_TRUE(catalogue["title"].is_string());
        const std::string title = catalogue["title"];
        EXPECT_FALSE(title.empty());
        if (catalogue["packages"].size() == 1) {
            EXPECT_TRUE(
                catalogue["packages"][0]["name"].get<std::string>().starts_with(title + ":"))
                << catalogue["packages"][0]["name"];
        }
    }
}

// The map never moves past its edges, so the marker reaches only the map's middle: every demo
// place must still come under the lesson button somewhere, the bars at its nearest reach.
TEST_F(DemoContent, EveryPlaceOfTheMapCanBeChosen) {
    const fs::path folder = installRoot() / "map";
    fs::create_directories(folder / "assets" / "map");
    fs::copy_file(kDemo / "assets/map/places.json", folder / "assets/map/places.json",
                  fs::copy_options::overwrite_existing);
    const json places = readJson(folder / "assets/map/places.json");
    ShellApp app(folder);
    app.start("AR_schoool_preview_map");
    const float travelX = places["width"].get<float>() - 1080,
                travelY = places["height"].get<float>() - 1360;
    for (std::size_t i = 0; i < places["points"].size(); ++i) {
        const json& point = places["points"][i];
        SCOPED_TRACE(places["names"][i].get<std::string>());
        // The bar value that brings the point under the marker, kept within the bar.
        const float x = std::clamp(0.5f + point["x"].get<float>() / travelX, 0.0f, 1.0f);
        const float y = std::clamp(0.5f + point["y"].get<float>() / travelY, 0.0f, 1.0f);
        ASSERT_TRUE(app.run("drag Canvas/ScrollX " + std::to_string(x) + "\ndrag Canvas/ScrollY " +
                            std::to_string(y) + "\nframes 1\n"));
        EXPECT_EQ(app.object("Canvas/LessonBtn/Text")["text"], places["names"][i]);
    }
}

TEST_F(DemoContent, LessonFilesBindWithTheirSentencesInsideTheirMedia) {
    // Each lesson file with the media its windows refer to.
    std::vector<std::pair<fs::path, fs::path>> lessons;
    for (const auto& [folder, entry] : catalogued()) {
        const fs::path installed = install(folder, entry["zipFile"]);
        const Result<Dataset> loaded = loadDataset(installed / (folder + ".xml"));
        ASSERT_TRUE(loaded) << loaded.error();
        for (const ImageTarget& target : loaded->targets)
            lessons.emplace_back(
                kDemo / "assets/lessons" / (target.name + ".json"),
                installed / (target.name + (isAudioTarget(target.name) ? ".mp3" : ".mp4")));
    }
    const json hint = readJson(kDemo / "assets/camerahint.json");
    lessons.emplace_back(kDemo / "assets" / hint["lessonFile"].get<std::string>(),
                         kDemo / "assets" / hint["video"].get<std::string>());

    ASSERT_GE(lessons.size(), 9u) << "two books of four pages or more, and the camera hint";
    for (const auto& [lessonFile, media] : lessons) {
        SCOPED_TRACE(lessonFile.string());
        const auto lesson = bindLessonFile(readFile(lessonFile));
        ASSERT_TRUE(lesson) << lesson.error();
        ASSERT_TRUE(lesson->Modules && !lesson->Modules->empty());
        const auto& sentences = lesson->Modules->front().Sentences;
        ASSERT_TRUE(sentences && !sentences->empty());
        const double seconds = mediaSeconds(media);
        ASSERT_GT(seconds, 1.0) << media;
        std::int32_t previousEnd = 0;
        for (const SentenceDO& s : *sentences) {
            EXPECT_TRUE(s.TextEn && !s.TextEn->empty());
            EXPECT_TRUE(s.TextCht && !s.TextCht->empty());
            EXPECT_GE(s.MtcBegin, previousEnd) << "sentences follow each other";
            EXPECT_GT(s.MtcEnd, s.MtcBegin + 300) << "a sentence takes a moment to say";
            EXPECT_LE(s.MtcEnd, seconds * 1000);
            previousEnd = s.MtcEnd;
        }
    }
}

TEST_F(DemoContent, PackagedVideosAndPrintablesAreThere) {
    for (const char* video : {"I001.mp4", "I002.mp4", "help.mp4"})
        EXPECT_GT(mediaSeconds(kDemo / "assets" / video), 1.0) << video;
    const json places = readJson(kDemo / "assets/map/places.json");
    EXPECT_EQ(places["points"].size(), places["names"].size());
    EXPECT_FALSE(places["points"].empty());
    // The icon set reaches the packaged assets as the repository keeps it.
    for (const auto& icon : fs::directory_iterator(BRISKLET_SOURCE_DIR "/assets/icons"))
        EXPECT_EQ(readFile(kDemo / "assets/icons" / icon.path().filename()), readFile(icon.path()))
            << icon.path().filename();

    for (const auto& [folder, entry] : catalogued()) {
        const std::string pdf = readFile(kDemo / "print" / (folder + ".pdf"));
        ASSERT_TRUE(pdf.starts_with("%PDF")) << folder;
        std::size_t pdfPages = 0;
        for (std::size_t at = pdf.find("/Type /Page"); at != std::string::npos;
             at = pdf.find("/Type /Page", at + 1))
            pdfPages += pdf.compare(at, 12, "/Type /Pages") != 0;
        const auto pictures = std::distance(fs::directory_iterator(kDemo / "print" / folder),
                                            fs::directory_iterator());
        EXPECT_EQ(pdfPages, static_cast<std::size_t>(pictures)) << folder;
    }
}

// A browser's fake camera films: one of each book's first video page and first audio page, 6 s
// at 640x480, each with its plan beside it.
TEST_F(DemoContent, EachBooksFirstVideoAndAudioPageIsFilmed) {
    std::set<std::string> expected;
    for (const auto& [folder, entry] : catalogued()) {
        const fs::path installed = install(folder, entry["zipFile"]);
        const Result<Dataset> loaded = loadDataset(installed / (folder + ".xml"));
        ASSERT_TRUE(loaded) << loaded.error();
        std::set<bool> kinds;
        for (const ImageTarget& target : loaded->targets)
            if (kinds.insert(isAudioTarget(target.name)).second) expected.insert(target.name);
    }
    std::set<std::string> filmed;
    for (const auto& file : fs::directory_iterator(kDemo / "print/films")) {
        if (file.path().extension() != ".y4m") continue;
        const std::string name = file.path().stem().string();
        SCOPED_TRACE(name);
        filmed.insert(name);
        const json plan = readJson(fs::path(file.path()).replace_extension(".json"));
        EXPECT_EQ(plan["frameCount"], 180);
        const std::string header = "YUV4MPEG2 W640 H480 F30:1 Ip A1:1 C420jpeg\n";
        std::string start(header.size(), '\0');
        std::ifstream(file.path(), std::ios::binary).read(start.data(), std::ssize(start));
        EXPECT_EQ(start, header);
        EXPECT_EQ(file.file_size(), header.size() + 180 * (6 + 640 * 480 * 3 / 2));
    }
    EXPECT_EQ(filmed, expected);
}

// A printed page held in front of the camera, on a desk, is found as that page and no other,
// with every page of both books active.
TEST_F(DemoContent, EveryPrintedPageIsRecognisedAsItself) {
    std::vector<std::shared_ptr<const Dataset>> datasets;
    for (const auto& [folder, entry] : catalogued()) {
        const fs::path installed = install(folder, entry["zipFile"]);
        Result<Dataset> loaded = loadDataset(installed / (folder + ".xml"));
        ASSERT_TRUE(loaded) << loaded.error();
        datasets.push_back(std::make_shared<const Dataset>(std::move(*loaded)));
    }
    int checked = 0;
    for (const auto& dataset : datasets) {
        for (const ImageTarget& target : dataset->targets) {
            const cv::Mat page =
                cv::imread((kDemo / "print" / dataset->name / (target.name + ".png")).string());
            ASSERT_FALSE(page.empty()) << target.name;
            for (const char* poseName : {"centre", "tilted", "rotated"}) {
                SCOPED_TRACE(target.name + " " + poseName);
                Recogniser recogniser;
                for (const auto& d : datasets) recogniser.addDataset(d);
                const cv::Mat frame =
                    renderPage(drawBackground(static_cast<unsigned>(checked)), page,
                               poseHomography(page.size(), *namedPose(poseName)));
                recogniser.processFrame(frame);
                std::vector<std::string> found;
                for (const TargetResult& r : recogniser.results())
                    if (r.status != TargetStatus::NotFound) found.push_back(r.target->name);
                EXPECT_EQ(found, std::vector<std::string>{target.name});
                ++checked;
            }
        }
    }
    EXPECT_GE(checked, 24);
}

// The course maker's road: every package made from its book's PDF and passing the check with
// its lesson files, each lesson file made from subtitle files of the two languages.
TEST_F(DemoContent, EveryPackageIsMadeFromItsPdfAndPassesTheCheck) {
    for (const auto& [folder, entry] : catalogued()) {
        SCOPED_TRACE(folder);
        const fs::path packed = kDemo / "work/packages" / folder;
        const Result<Dataset> loaded = loadDataset(packed / (folder + ".xml"));
        ASSERT_TRUE(loaded) << loaded.error();
        for (const ImageTarget& target : loaded->targets) {
            EXPECT_TRUE(fs::exists(packed / "pages" / (target.name + ".png")))
                << target.name << " rendered from " << folder << ".pdf";
            const fs::path speech = kDemo / "work/speech" / target.name;
            EXPECT_TRUE(readFile(speech / "en.srt").starts_with("1\r\n")) << target.name;
            EXPECT_TRUE(readFile(speech / "zh.vtt").starts_with("WEBVTT\n")) << target.name;
        }
        const Program check = run(
            {BRISKLET_BINARY_DIR "/tools/brisklet-pack/brisklet-pack", "check",
             (kDemo / "content/global" / (entry["zipFile"].get<std::string>() + ".zip")).string(),
             "--file-list", (kDemo / "assets" / (folder + ".txt")).string(), "--lessons",
             (kDemo / "assets/lessons").string()});
        EXPECT_EQ(check.status, 0) << check.output;
        EXPECT_NE(check.output.find(folder + ": 0 problems, 0 warnings: ready to ship"),
                  std::string::npos)
            << check.output;
    }
}

TEST_F(DemoContent, TheDemoServerServesThePackagesAndSignsTheDemoAccountIn) {
    const DemoServer server;
    ASSERT_FALSE(server.address().empty());
    Log log(Log::Echo::Silent);
    CurlFetchService service(log);

    for (const auto& [base, folder] :
         {std::pair{"/arapp/", "content/global"}, std::pair{"/Velderpak/", "content/china"}}) {
        const auto fetch = fetchToEnd(service, {"GET", server.address() + base + "B1.zip", {}, {}});
        ASSERT_TRUE(fetch->isDone());
        EXPECT_EQ(fetch->status(), 200) << fetch->error();
        EXPECT_EQ(fetch->text(), readFile(kDemo / folder / "B1.zip")) << base;
    }

    const std::string login = server.address() + "/Quillmere/Account/LogIn";
    const auto signedIn =
        fetchToEnd(service, {"POST", login, {}, "username=demo&password=" + kDemoPassword});
    EXPECT_EQ(signedIn->status(), 200) << signedIn->error();
    EXPECT_TRUE(json::parse(signedIn->text()).contains("access_token"));
    const auto refused =
        fetchToEnd(service, {"POST", login, {}, "username=demo&password=not-" + kDemoPassword});
    EXPECT_EQ(refused->status(), 401);
}

// The headless demo tour over the demo server and content: it runs to its end and leaves a
// screenshot of each step.
TEST_F(DemoContent, TheDemoTourRunsToItsEnd) {
    const Program tour =
        run({BRISKLET_SOURCE_DIR "/scripts/demo-tour", BRISKLET_BINARY_DIR, kDemo.string()});
    ASSERT_EQ(tour.status, 0) << tour.output;
    std::size_t screenshots = 0;
    for (const auto& file : fs::directory_iterator(kDemo / "tour"))
        if (file.path().extension() == ".png") {
            EXPECT_FALSE(cv::imread(file.path().string()).empty()) << file.path();
            ++screenshots;
        }
    EXPECT_GE(screenshots, 15u);
    const json end = readJson(kDemo / "tour/tour-end.json");
    EXPECT_EQ(end["scene"], "preview2_title") << "the tour ends logged out";
    EXPECT_TRUE(fs::exists(kDemo / "tour/data/B1/B1.xml")) << "the tour installed a book";
    const std::string requests = readFile(kDemo / "tour/server.log");
    EXPECT_NE(requests.find("POST /Quillmere/Account/LogIn 200"), std::string::npos) << requests;
    EXPECT_NE(requests.find("GET /arapp/B1.zip 200"), std::string::npos) << requests;
    EXPECT_FALSE(fs::exists(kDemo / "tour/tour.txt")) << "the copy with the password is gone";
}

// --- the whole road of one page, with the pictures that matter checked ---

// The dumped object at `path`, or null.
json objectAt(const json& dump, const std::string& path) {
    for (const json& o : dump["objects"])
        if (o["path"] == path) return o;
    return nullptr;
}

json componentOf(const json& object, const std::string& type) {
    for (const json& c : object["components"])
        if (c["type"] == type) return c;
    return nullptr;
}

// The screen row of a world y (world y grows upwards from the screen's bottom edge).
int screenRow(const cv::Mat& shot, const json& object) {
    return shot.rows - static_cast<int>(std::lround(object["position"][1].get<double>()));
}

int pixelsLike(const cv::Mat& shot, int row, cv::Vec3b bgr, int tolerance) {
    int n = 0;
    for (int x = 0; x < shot.cols; ++x) {
        cv::Vec3b p = shot.at<cv::Vec3b>(row, x);
        if (std::abs(p[0] - bgr[0]) <= tolerance && std::abs(p[1] - bgr[1]) <= tolerance &&
            std::abs(p[2] - bgr[2]) <= tolerance)
            ++n;
    }
    return n;
}

// Red pixels within a band around a row: wide enough for a label drawn anywhere in its box.
int redPixelsNear(const cv::Mat& shot, int row) {
    int n = 0;
    for (int y = std::max(0, row - 80); y < std::min(shot.rows, row + 80); ++y)
        for (int x = 0; x < shot.cols; ++x) {
            cv::Vec3b p = shot.at<cv::Vec3b>(y, x);
            n += p[2] > 180 && p[1] < 90 && p[0] < 90;
        }
    return n;
}

double meanDifference(const cv::Mat& a, const cv::Mat& b, cv::Rect area) {
    cv::Mat diff;
    cv::absdiff(a(area), b(area), diff);
    cv::Scalar m = cv::mean(diff);
    return (m[0] + m[1] + m[2]) / 3;
}

// Login, download, install, a page found with its video playing, lost and found again where it
// was left, a lesson's rows lit up, logout: one headless script over real HTTP.
TEST_F(DemoContent, TheWholeRoadOfOnePage) {
    DemoServer server({"--slow", "600000"});  // slow enough for the progress bar to be caught
    ASSERT_FALSE(server.address().empty());
    const fs::path folder = installRoot() / "road";
    fs::create_directories(folder);
    const fs::path script = folder / "road.txt";
    std::ofstream(script) << R"(frames 3
type Canvas/Login/Account demo
type Canvas/Login/Password )"
                          << kDemoPassword << R"(
tap Canvas/Login/LoginBtn
wait 4
dump road-menu.json
tap Canvas/Help/HelpRoot/Close
tap Canvas/Books/Book1A
frames 3
tap Canvas/PackageScreen/PackageList/Viewport/Packages/Package0
frames 3
tap Canvas/PackageScreen/DownLoad/Check/Download
frames 3
screenshot road-downloading.png
dump road-downloading.json
wait 5
dump road-installed.json
tap Canvas/PackageScreen/DownLoad/Finish/Open
wait 1
camera page P0101
wait 4
screenshot road-found-a.png
frames 10
screenshot road-found-b.png
dump road-found.json
camera none
wait 1
dump road-lost.json
camera page P0101
wait 2
dump road-again.json
tap ARView/Return
frames 2
tap Canvas/Tools/CameraHint
wait 2.9
screenshot road-rows.png
dump road-rows.json
tap Canvas/Back
frames 2
tap Canvas/Account/Logout
frames 2
dump road-end.json
)";
    const std::string base = server.address();
    const Program road =
        run({"sh", "-c",
             "cd '" + folder.string() +
                 "' && " BRISKLET_BINARY_DIR "/src/brisklet --headless --script road.txt" +
                 " --platform-server " + base + " --global-server " + base + "/arapp/" +
                 " --china-server " + base + "/Velderpak/ --asset-root " +
                 (kDemo / "assets").string() + " --data-root data --app-data-root app"});
    ASSERT_EQ(road.status, 0) << road.output;
    auto dumped = [&](const char* name) { return readJson(folder / name); };
    auto shot = [&](const char* name) {
        return cv::imread((folder / name).string(), cv::IMREAD_COLOR);
    };

    EXPECT_EQ(dumped("road-menu.json")["scene"], "AR_schoool_preview_topmenu");

    // The progress bar is filled as far as the download has come, and no further.
    const json downloading = dumped("road-downloading.json");
    const json bar = objectAt(downloading, "Canvas/PackageScreen/DownLoad/Downloading/Track/Bar");
    const float fill = componentOf(bar, "Image")["fillAmount"];
    EXPECT_GT(fill, 0.02f);
    EXPECT_LT(fill, 0.98f);
    const cv::Mat barShot = shot("road-downloading.png");
    const json colour = componentOf(bar, "Image")["color"];
    const cv::Vec3b barBgr(static_cast<uchar>(colour[2].get<float>() * 255),
                           static_cast<uchar>(colour[1].get<float>() * 255),
                           static_cast<uchar>(colour[0].get<float>() * 255));
    const double barWidth = bar["rect"]["size"][0];
    EXPECT_NEAR(pixelsLike(barShot, screenRow(barShot, bar), barBgr, 24), fill * barWidth,
                0.05 * barWidth);

    EXPECT_TRUE(fs::exists(folder / "data/B1/B1.xml"));
    EXPECT_TRUE(objectAt(dumped("road-installed.json"),
                         "Canvas/PackageScreen/DownLoad/Finish")["shownInHierarchy"]);

    // The page is found and its video plays on it: inside the page the picture moves, the
    // camera picture around it stays.
    const json found = dumped("road-found.json");
    const json player = componentOf(objectAt(found, "ARVideoPlayer"), "VideoPlayer")["fields"];
    EXPECT_EQ(player["state"], "playing");
    EXPECT_EQ(player["locator"], "file://" + (folder / "data").string() + "/B1/P0101.mp4");
    const cv::Mat a = shot("road-found-a.png"), b = shot("road-found-b.png");
    EXPECT_GT(meanDifference(a, b, cv::Rect(140, 500, 800, 700)), 0.5)
        << "the video inside the page moves";
    EXPECT_LT(meanDifference(a, b, cv::Rect(380, 100, 320, 60)), 0.01)
        << "the camera picture around it stays";

    // Lost, it remembers where it was; found again, it plays on from there.
    const json surface =
        componentOf(objectAt(dumped("road-lost.json"), "VideoTargetRoot/P0101/ARMovie"),
                    "AR_Camera_temp")["fields"];
    const float left = surface["MyTimeLine"];
    EXPECT_GT(left, 1000.0f);
    const json again =
        componentOf(objectAt(dumped("road-again.json"), "ARVideoPlayer"), "VideoPlayer")["fields"];
    EXPECT_EQ(again["state"], "playing");
    EXPECT_GE(again["positionMs"].get<int>(), static_cast<int>(left));

    // The sentence being spoken is the red row; the others are not red.
    const json rows = dumped("road-rows.json");
    const cv::Mat rowShot = shot("road-rows.png");
    int redRows = 0, blackRows = 0;
    for (const json& o : rows["objects"]) {
        const std::string path = o["path"];
        const json text = componentOf(o, "Text");
        if (path.find("/Content/SubObj") == std::string::npos || !path.ends_with("/TextEn") ||
            text.is_null() || !o["shownInHierarchy"].get<bool>())
            continue;
        const bool red = text["color"][0].get<float>() > 0.5f && text["color"][1] < 0.2f;
        const int row = screenRow(rowShot, o);
        if (row < 0 || row >= rowShot.rows) continue;
        if (red) {
            ++redRows;
            EXPECT_GT(redPixelsNear(rowShot, row), 30) << path;
        } else {
            ++blackRows;
            EXPECT_EQ(redPixelsNear(rowShot, row), 0) << path;
        }
    }
    EXPECT_EQ(redRows, 1);
    EXPECT_GE(blackRows, 1);

    const json end = dumped("road-end.json");
    EXPECT_EQ(end["scene"], "preview2_title");
    EXPECT_EQ(end["appState"]["LoginUI.userId"], "");
}

TEST_F(DemoContent, ASecondRunMakesNothing) {
    const Program again = makeDemoContent();
    EXPECT_EQ(again.status, 0) << again.output;
    EXPECT_NE(again.output.find("make-demo-content: up to date"), std::string::npos)
        << again.output;
}

}  // namespace
}  // namespace brisklet::test
