// Frames in which no page of the dataset is shown, made hard: the recogniser must report none.
//
//   pictures  at least 300 pictures of each kind from Debian packages (photographs, illustrations,
//             icons, screenshots of text) and scanned-looking documents drawn from the packaged
//             licence texts, none of them a picture that is indexed; each shown still, panned
//             across and zoomed into, to a dataset of 12 pages (the robustness benchmark's
//             photographs) and one of 200 (those and drawn pages)
//   mirrored  prints of the indexed pages, mirrored left to right and top to bottom
//   one book  a book of 40 pages drawn from one layout (the demo course's), each page shown to a
//             dataset holding the other 39 but not it; and every page shown to the whole book,
//             so the pages are still found when they are indexed
//   two books the demo course's Book 2 pages shown to Book 1
//
// Every false page is printed with its frame saved as a PNG (into --save, default
// /tmp/brisklet-false-pages), so it can be looked at. The parts run on threads of their own,
// each recogniser single-threaded; the figures are the same on every run.
//
// Usage: bench_tracking_negatives [--every N] [--only KIND] [--save DIR]
//   --every N  every Nth picture of each kind only (a quicker look; the goal needs all)
//   --only K   one part: photographs, illustrations, icons, screenshots, documents, mirrored,
//              book, demo

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <random>
#include <string>
#include <vector>

#include "Course.h"
#include "PageArt.h"
#include "TrackingScenes.h"
#include "platform/tracking/Recogniser.h"
#include "platform/tracking/SharedLayout.h"

namespace {

using namespace brisklet;
using namespace brisklet::bench;
namespace fs = std::filesystem;

constexpr int kPicturesPerKind = 300;
constexpr int kPanFrames = 6, kZoomFrames = 6;
constexpr int kMaxSaved = 300;       // frames saved, at most: a broken build must not fill the disk
const cv::Size kBookPage{452, 640};  // A4 proportions, at the size a page picture is stored

struct Options {
    int every = 1;
    std::string only;
    fs::path save = "/tmp/brisklet-false-pages";
};

struct Picture {
    std::string name;
    cv::Mat bgr;
};

// A picture with transparency laid on white paper, as it would be printed.
cv::Mat onPaper(const cv::Mat& read) {
    if (read.channels() != 4) return read;
    cv::Mat out(read.size(), CV_8UC3);
    for (int y = 0; y < read.rows; ++y)
        for (int x = 0; x < read.cols; ++x) {
            const cv::Vec4b p = read.at<cv::Vec4b>(y, x);
            const float a = p[3] / 255.0f;
            for (int c = 0; c < 3; ++c)
                out.at<cv::Vec3b>(y, x)[c] = static_cast<uchar>(p[c] * a + 255 * (1 - a));
        }
    return out;
}

cv::Mat readPicture(const fs::path& file, int longSide = 1280) {
    cv::Mat read = cv::imread(file.string(), cv::IMREAD_UNCHANGED);
    if (read.empty()) return {};
    if (read.depth() != CV_8U) read.convertTo(read, CV_8U, 1.0 / 256);
    if (read.channels() == 1) cv::cvtColor(read, read, cv::COLOR_GRAY2BGR);
    read = onPaper(read);
    const double scale = static_cast<double>(longSide) / std::max(read.cols, read.rows);
    if (scale < 1) cv::resize(read, read, {}, scale, scale, cv::INTER_AREA);
    return read;
}

// `count` files spread evenly over the sorted list.
std::vector<fs::path> spreadOver(std::vector<fs::path> files, int count) {
    if (static_cast<int>(files.size()) <= count) return files;
    std::vector<fs::path> out;
    for (int i = 0; i < count; ++i)
        out.push_back(files[static_cast<std::size_t>(i) * files.size() / count]);
    return out;
}

// Photographs and wallpapers, the indexed ones left out; each also gives crops of its parts,
// which the camera shows as different pictures.
std::vector<Picture> photographs() {
    std::vector<fs::path> files;
    for (const char* folder : {"/usr/share/backgrounds", "/usr/share/wallpapers"})
        for (const fs::path& f : picturesIn(folder))
            if (f.string().find(kDefaultPhotos) != 0) files.push_back(f);
    // A wallpaper comes in several sizes: the largest file of each folder stands for it.
    std::map<fs::path, fs::path> largest;
    for (const fs::path& f : files) {
        fs::path& kept = largest[f.parent_path().string().find("/wallpapers/") != std::string::npos
                                     ? f.parent_path()
                                     : f];
        if (kept.empty() || fs::file_size(f) > fs::file_size(kept)) kept = f;
    }
    std::vector<Picture> out;
    for (const auto& [key, file] : largest) {
        const cv::Mat whole = readPicture(file, 2048);
        if (whole.empty()) continue;
        out.push_back({file.filename().string(), whole});
        const cv::Size half = whole.size() / 2;
        for (int part = 0; part < 4; ++part) {
            const cv::Rect crop({(part % 2) * half.width, (part / 2) * half.height}, half);
            out.push_back(
                {file.filename().string() + "#" + std::to_string(part), whole(crop).clone()});
        }
    }
    return out;
}

std::vector<Picture> fromFiles(const std::vector<fs::path>& files) {
    std::vector<Picture> out;
    for (const fs::path& f : files)
        if (cv::Mat bgr = readPicture(f); !bgr.empty() && std::min(bgr.cols, bgr.rows) >= 32)
            out.push_back({f.filename().string(), bgr});
    return out;
}

// Icons four to a sheet, as a printed chart of them shows them.
std::vector<Picture> iconSheets() {
    const std::vector<fs::path> icons = picturesIn("/usr/share/icons/oxygen/base/256x256");
    std::vector<Picture> out;
    if (icons.size() < 4) return out;
    constexpr std::array<std::size_t, 4> kSteps = {0, 7, 131, 293};
    for (std::size_t s = 0; s < kPicturesPerKind; ++s) {
        cv::Mat sheet(512, 512, CV_8UC3, cv::Scalar::all(255));
        std::string name = "sheet";
        for (std::size_t i = 0; i < 4; ++i) {
            const fs::path& icon = icons[(s * 2 + kSteps[i]) % icons.size()];
            cv::Mat bgr = readPicture(icon, 256);
            if (bgr.empty()) continue;
            cv::resize(bgr, bgr, {256, 256});
            bgr.copyTo(sheet(
                cv::Rect(static_cast<int>(i % 2) * 256, static_cast<int>(i / 2) * 256, 256, 256)));
            name += "-" + icon.stem().string();
        }
        out.push_back({name, sheet});
    }
    return out;
}

// A scanned page of text: a licence or copyright file typed on paper, slightly turned,
// yellowed and blurred, as a scanner gives it.
std::vector<Picture> scannedDocuments() {
    std::vector<fs::path> texts;
    for (const auto& entry : fs::directory_iterator("/usr/share/common-licenses"))
        if (entry.is_regular_file()) texts.push_back(entry.path());
    for (const auto& entry : fs::directory_iterator("/usr/share/doc"))
        if (fs::is_regular_file(entry.path() / "copyright"))
            texts.push_back(entry.path() / "copyright");
    std::sort(texts.begin(), texts.end());
    std::vector<Picture> out;
    std::mt19937 random(77);
    for (const fs::path& file : spreadOver(texts, kPicturesPerKind)) {
        std::ifstream in(file);
        cv::Mat page(1100, 850, CV_8UC3, cv::Scalar(232, 240, 244));
        std::string line;
        int y = 60;
        const double size = 0.45 + (random() % 3) * 0.05;
        while (y < page.rows - 50 && std::getline(in, line)) {
            if (line.size() > 90) line.resize(90);
            cv::putText(page, line, {50, y}, cv::FONT_HERSHEY_COMPLEX, size, cv::Scalar(50, 45, 40),
                        1, cv::LINE_AA);
            y += static_cast<int>(40 * size + 6);
        }
        const double turn = std::uniform_real_distribution<double>(-2, 2)(random);
        const cv::Mat rotation = cv::getRotationMatrix2D({425, 550}, turn, 1);
        cv::warpAffine(page, page, rotation, page.size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
        cv::GaussianBlur(page, page, {}, 0.8);
        out.push_back(
            {file.parent_path().filename().string() + "/" + file.filename().string(), page});
    }
    return out;
}

struct Kind {
    std::string name;
    std::vector<Picture> (*load)();
};

std::vector<Picture> illustrations() {
    return fromFiles(spreadOver(picturesIn("/usr/share/openclipart/png"), kPicturesPerKind));
}

std::vector<Picture> screenshots() {
    std::vector<fs::path> large;
    for (const fs::path& f : picturesIn("/usr/share/gimp/2.0/help/en/images"))
        if (fs::file_size(f) > 20000) large.push_back(f);
    return fromFiles(spreadOver(large, kPicturesPerKind));
}

const std::vector<Kind>& kinds() {
    static const std::vector<Kind> all = {{"photographs", photographs},
                                          {"illustrations", illustrations},
                                          {"icons", iconSheets},
                                          {"screenshots", screenshots},
                                          {"documents", scannedDocuments}};
    return all;
}

// The datasets the pictures are shown to, each with its own recogniser.
struct Shown {
    std::string name;
    std::shared_ptr<const Dataset> dataset;
    std::unique_ptr<Recogniser> recogniser;
};

// A recogniser of its own over the dataset.
Shown showTo(std::string name, std::shared_ptr<const Dataset> dataset) {
    auto recogniser = std::make_unique<Recogniser>();
    recogniser->addDataset(dataset);
    return {std::move(name), std::move(dataset), std::move(recogniser)};
}

struct Tally {
    int frames = 0, falsePages = 0;
};

// Shared by the parts, which run on threads of their own.
class FalsePages {
public:
    explicit FalsePages(fs::path folder) : m_folder(std::move(folder)) {}

    // Every page reported in the frame is false: printed, and the frame saved.
    int check(const Shown& shown, const std::string& what, int frame, const cv::Mat& picture) {
        int found = 0;
        const std::lock_guard lock(m_mutex);
        for (const TargetResult& r : shown.recogniser->results()) {
            if (r.status == TargetStatus::NotFound) continue;
            ++found;
            std::string saved = "(not saved)";
            if (m_saved < kMaxSaved) {
                std::error_code ec;
                fs::create_directories(m_folder, ec);
                std::string file = shown.name + "-" + what + "-" + std::to_string(frame) + ".png";
                std::replace_if(
                    file.begin(), file.end(), [](char c) { return c == '/' || c == ' '; }, '_');
                const fs::path path = m_folder / file;
                cv::Mat drawn = picture.clone();
                std::vector<cv::Point> outline;
                for (const cv::Point2f& c : r.corners) outline.emplace_back(c);
                cv::polylines(drawn, outline, true, cv::Scalar(0, 0, 255), 2);
                if (cv::imwrite(path.string(), drawn)) saved = path.string();
                ++m_saved;
            }
            std::printf(
                "false page: %s, %s, frame %d: %s at (%.0f,%.0f) (%.0f,%.0f) (%.0f,%.0f) "
                "(%.0f,%.0f), %s\n",
                shown.name.c_str(), what.c_str(), frame, r.target->name.c_str(), r.corners[0].x,
                r.corners[0].y, r.corners[1].x, r.corners[1].y, r.corners[2].x, r.corners[2].y,
                r.corners[3].x, r.corners[3].y, saved.c_str());
            std::fflush(stdout);
        }
        return found;
    }

private:
    fs::path m_folder;
    int m_saved = 0;
    std::mutex m_mutex;
};

// A view of a picture: its middle at `centre`, `height` frame pixels tall, turned and leaned.
cv::Mat viewOf(const cv::Mat& picture, const cv::Mat& desk, const PagePose& pose) {
    return renderPage(desk, picture, poseHomography(picture.size(), pose));
}

// Height that makes the picture cover the frame `cover` times over (1: just fills it).
float coveringHeight(cv::Size picture, float cover) {
    const float byWidth = static_cast<float>(kCameraSize.width) * picture.height / picture.width;
    return cover * std::max(static_cast<float>(kCameraSize.height), byWidth);
}

// One picture shown still, panned across and zoomed into, each sequence from a reset
// recogniser, as a learner sweeps the camera over the desk and a poster.
Tally showPicture(const Shown& shown, const Picture& picture, FalsePages& pages,
                  std::mt19937& random, const std::string& kind) {
    Tally tally;
    const cv::Mat desk = drawBackground(700 + random() % 50);
    std::uniform_real_distribution<float> turn(-12, 12), lean(-25, 25), unit(0, 1);
    const auto shoot = [&](const PagePose& pose, const std::string& what, int frame) {
        const cv::Mat seen = camera(viewOf(picture.bgr, desk, pose), random);
        shown.recogniser->processFrame(seen);
        ++tally.frames;
        tally.falsePages += pages.check(shown, kind + " " + picture.name + " " + what, frame, seen);
    };
    shown.recogniser->reset();
    PagePose still;
    still.height = coveringHeight(picture.bgr.size(), 0.85f);
    still.rotation = turn(random);
    still.tilt = lean(random);
    shoot(still, "still", 0);

    shown.recogniser->reset();
    const float angle = unit(random) * 2 * static_cast<float>(CV_PI);
    const cv::Point2f sweep(std::cos(angle) * 60, std::sin(angle) * 60);
    PagePose pan;
    pan.height = coveringHeight(picture.bgr.size(), 1.6f);
    pan.rotation = turn(random);
    pan.centre = cv::Point2f(320, 240) - sweep * (kPanFrames / 2.0f);
    for (int f = 0; f < kPanFrames; ++f, pan.centre += sweep) shoot(pan, "panning", f);

    shown.recogniser->reset();
    PagePose zoom;
    zoom.rotation = turn(random);
    zoom.centre = {320 + 60 * (unit(random) - 0.5f), 240 + 60 * (unit(random) - 0.5f)};
    for (int f = 0; f < kZoomFrames; ++f) {
        zoom.height = coveringHeight(
            picture.bgr.size(), 0.9f * std::pow(3.0f, static_cast<float>(f) / (kZoomFrames - 1)));
        shoot(zoom, "zooming", f);
    }
    return tally;
}

// A page held in front of the camera: four views from a reset recogniser, then a pan across.
template <class Judge>
void holdPage(Recogniser& recogniser, const cv::Mat& page, std::mt19937& random, Judge judge) {
    const cv::Mat desk = drawBackground(800 + random() % 50);
    std::uniform_real_distribution<float> turn(-20, 20), lean(-40, 40), size(0.45f, 0.9f);
    for (int v = 0; v < 4; ++v) {
        recogniser.reset();
        PagePose pose;
        pose.height = size(random) * kCameraSize.height;
        pose.rotation = turn(random);
        pose.tilt = lean(random);
        const cv::Mat seen = camera(viewOf(page, desk, pose), random);
        recogniser.processFrame(seen);
        judge(seen, v);
    }
    recogniser.reset();
    PagePose pan;
    pan.height = 0.7f * kCameraSize.height;
    pan.centre = {180, 240};
    for (int f = 0; f < kPanFrames; ++f, pan.centre.x += 55) {
        const cv::Mat seen = camera(viewOf(page, desk, pan), random);
        recogniser.processFrame(seen);
        judge(seen, 4 + f);
    }
}

Tally showMirrored(const Shown& shown, FalsePages& pages, std::mt19937& random) {
    Tally tally;
    for (const ImageTarget& target : shown.dataset->targets) {
        if (target.name == "box") continue;
        const cv::Mat picture = decodePicture(target);
        for (const int flip : {1, 0}) {
            cv::Mat mirrored;
            cv::flip(picture, mirrored, flip);
            const std::string what =
                "mirrored " + target.name + (flip ? " left-right" : " up-down");
            holdPage(*shown.recogniser, mirrored, random, [&](const cv::Mat& seen, int frame) {
                ++tally.frames;
                tally.falsePages += pages.check(shown, what, frame, seen);
            });
        }
    }
    return tally;
}

// The demo course's layout, 40 pages of it, each with its own title, sentences and art.
demo::Package layoutBook() {
    static const char* const kWords[] = {
        "apple",  "river",  "window", "garden", "pencil", "bridge",  "orange", "teacher",
        "market", "yellow", "rabbit", "school", "summer", "kitchen", "letter", "mountain"};
    demo::Package book{"B3", "Book 3: One Layout", {}};
    for (int i = 0; i < 40; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "P03%02d", i + 1);
        demo::Page page;
        page.name = name;
        page.unit = "Unit " + std::to_string(5 + i / 4);
        page.title = std::string("The ") + kWords[i % 16] + " and the " + kWords[(i * 7 + 3) % 16];
        for (int s = 0; s < 3; ++s)
            page.sentences.push_back({"", "",
                                      std::string("I can see a ") + kWords[(i + s * 5) % 16] +
                                          " near the " + kWords[(i * 3 + s) % 16] + ".",
                                      ""});
        book.pages.push_back(page);
    }
    return book;
}

// The dataset of those pages, what they share marked as brisklet-pack marks it.
std::shared_ptr<Dataset> datasetOf(const std::vector<ImageTarget>& targets, std::string name) {
    auto dataset = std::make_shared<Dataset>();
    dataset->name = std::move(name);
    dataset->targets = targets;
    markSharedLayout(*dataset);
    return dataset;
}

std::vector<ImageTarget> pagesOf(const demo::Course& course, const demo::Package& package) {
    std::vector<ImageTarget> targets;
    for (const demo::Page& page : package.pages)
        targets.push_back(
            makeImageTarget(page.name, demo::drawPage(course, package, page, kBookPage), 0.21f)
                .value());
    return targets;
}

struct BookTally {
    Tally outside;             // a page shown to the book without it
    int found = 0, shown = 0;  // pages shown to the whole book, and found as themselves
};

BookTally showBook(FalsePages& pages, std::mt19937& random) {
    demo::Course course{"Brisklet English", {layoutBook()}, {}, {}};
    const std::vector<ImageTarget> all = pagesOf(course, course.packages[0]);
    BookTally tally;
    for (std::size_t i = 0; i < all.size(); ++i) {
        std::vector<ImageTarget> others = all;
        others.erase(others.begin() + static_cast<std::ptrdiff_t>(i));
        const Shown shown = showTo("book-without-" + all[i].name, datasetOf(others, "B3"));
        const cv::Mat picture = decodePicture(all[i]);
        holdPage(*shown.recogniser, picture, random, [&](const cv::Mat& seen, int frame) {
            ++tally.outside.frames;
            tally.outside.falsePages += pages.check(shown, all[i].name, frame, seen);
        });
    }
    const Shown whole = showTo("book", datasetOf(all, "B3"));
    for (std::size_t i = 0; i < all.size(); ++i) {
        holdPage(*whole.recogniser, decodePicture(all[i]), random, [&](const cv::Mat&, int) {
            ++tally.shown;
            const auto& results = whole.recogniser->results();
            tally.found += results[i].status != TargetStatus::NotFound;
            for (std::size_t r = 0; r < results.size(); ++r)
                tally.outside.falsePages += r != i && results[r].status != TargetStatus::NotFound;
        });
    }
    return tally;
}

Tally showDemoBooks(FalsePages& pages, std::mt19937& random) {
    Tally tally;
    const Result<demo::Course> course =
        demo::loadCourse(BRISKLET_SOURCE_DIR "/tools/brisklet-demo-pages/course.json");
    if (!course.ok() || course->packages.size() < 2) {
        std::fprintf(stderr, "the demo course: %s\n",
                     course.ok() ? "fewer than two books" : course.error().c_str());
        return tally;
    }
    const Shown bookOne = showTo(
        "book1", datasetOf(pagesOf(*course, course->packages[0]), course->packages[0].folder));
    for (const ImageTarget& page : pagesOf(*course, course->packages[1])) {
        const cv::Mat picture = decodePicture(page);
        for (int round = 0; round < 4; ++round)
            holdPage(*bookOne.recogniser, picture, random, [&](const cv::Mat& seen, int frame) {
                ++tally.frames;
                tally.falsePages += pages.check(bookOne, page.name, round * 10 + frame, seen);
            });
    }
    return tally;
}

Options parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--every")) options.every = std::max(1, std::atoi(argv[i + 1]));
        if (!std::strcmp(argv[i], "--only")) options.only = argv[i + 1];
        if (!std::strcmp(argv[i], "--save")) options.save = argv[i + 1];
    }
    return options;
}

std::string tallyRow(const std::string& what, const Tally& tally) {
    char row[160];
    std::snprintf(row, sizeof row, "| %-38s | %8d | %11d |\n", what.c_str(), tally.frames,
                  tally.falsePages);
    return row;
}

}  // namespace

int main(int argc, char** argv) {
    cv::setNumThreads(1);
    const Options options = parse(argc, argv);
    const auto wanted = [&](const std::string& part) {
        return options.only.empty() || options.only == part;
    };
    const std::vector<Photo> photos = loadPhotos(kDefaultPhotos);
    if (photos.empty()) {
        std::fprintf(stderr, "no photographs in %s (scripts/install-deps --bench installs them)\n",
                     kDefaultPhotos);
        return 1;
    }
    // The parts run side by side, each with recognisers of its own; their rows are printed in
    // order once all have ended.
    std::vector<std::shared_ptr<Dataset>> datasets = {
        bookOf(photos, static_cast<int>(photos.size())), bookOf(photos)};
    const std::array<const char*, 2> datasetNames = {"12 pages", "200 pages"};
    const auto recognisers = [&] {
        std::vector<Shown> shown;
        for (std::size_t d = 0; d < datasets.size(); ++d)
            shown.push_back(showTo(datasetNames[d], datasets[d]));
        return shown;
    };
    FalsePages pages(options.save);
    struct Part {
        std::string rows, goals;
        std::map<std::string, Tally> perDataset;
    };
    std::vector<std::future<Part>> parts;
    for (const Kind& kind : kinds()) {
        if (!wanted(kind.name)) continue;
        parts.push_back(std::async(std::launch::async, [&, kind] {
            Part part;
            const std::vector<Picture> pictures = kind.load();
            for (Shown& shown : recognisers()) {
                std::mt19937 random(4242);
                Tally tally;
                for (std::size_t p = 0; p < pictures.size();
                     p += static_cast<std::size_t>(options.every)) {
                    const Tally one = showPicture(shown, pictures[p], pages, random, kind.name);
                    tally.frames += one.frames;
                    tally.falsePages += one.falsePages;
                }
                part.rows += tallyRow(
                    kind.name + " (" + std::to_string(pictures.size()) + "), " + shown.name, tally);
                part.perDataset[shown.name] = tally;
            }
            return part;
        }));
    }
    if (wanted("mirrored")) {
        parts.push_back(std::async(std::launch::async, [&] {
            Part part;
            for (Shown& shown : recognisers()) {
                std::mt19937 random(99);
                const Tally tally = showMirrored(shown, pages, random);
                part.rows += tallyRow("mirrored prints, " + shown.name, tally);
                part.perDataset[shown.name] = tally;
            }
            return part;
        }));
    }
    if (wanted("book")) {
        parts.push_back(std::async(std::launch::async, [&] {
            std::mt19937 random(40);
            const BookTally book = showBook(pages, random);
            char found[160];
            std::snprintf(found, sizeof found, "| %-38s | %8d | %5d found |\n",
                          "one layout, every page in the book (40)", book.shown, book.found);
            return Part{
                tallyRow("one layout, a page not in the book (39)", book.outside) + found,
                countLine("false pages, a book of one layout", book.outside.falsePages,
                          book.outside.frames, 0) +
                    shareLine("pages of one layout found when indexed", book.found, book.shown, 95),
                {}};
        }));
    }
    if (wanted("demo")) {
        parts.push_back(std::async(std::launch::async, [&] {
            std::mt19937 random(2);
            const Tally demoBooks = showDemoBooks(pages, random);
            return Part{tallyRow("demo Book 2 pages shown to Book 1", demoBooks),
                        countLine("false pages, demo Book 2 shown to Book 1", demoBooks.falsePages,
                                  demoBooks.frames, 0),
                        {}};
        }));
    }
    std::string rows, goals;
    std::map<std::string, Tally> perDataset;
    for (auto& part : parts) {
        const Part done = part.get();
        rows += done.rows;
        goals += done.goals;
        for (const auto& [name, tally] : done.perDataset) {
            perDataset[name].frames += tally.frames;
            perDataset[name].falsePages += tally.falsePages;
        }
    }
    std::printf("\n| %-38s | %8s | %11s |\n|%s|%s|%s|\n%s", "frames without a page of the dataset",
                "frames", "false pages", std::string(40, '-').c_str(), std::string(10, '-').c_str(),
                std::string(13, '-').c_str(), rows.c_str());
    for (const auto& [name, tally] : perDataset)
        goals += countLine("false pages without a page shown, " + name, tally.falsePages,
                           tally.frames, 0);
    std::printf("\n%s", goals.c_str());
    return 0;
}
