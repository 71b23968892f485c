/*
 * Unpacks a finished package into a scratch folder and reports what would go wrong when the app
 * installs and uses it. checkPackage runs the steps, and the map of entry names and sizes that
 * unpack returns is what the media, file list and catalogue steps build on or stand beside.
 * Findings about the package go into the report's own list, findings about a page into that page's
 * list. A missing ZIP or scratch folder ends the check; other faults are noted and the remaining
 * steps still run, so one report can show several. Within a page, media comes before the lesson,
 * which needs the media's length.
 */
#include "brisklet-pack/PackageCheck.h"

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "brisklet-pack/LessonMaker.h"
#include "content/TargetKind.h"
#include "platform/audio/AudioClip.h"
#include "platform/json/Json.h"
#include "platform/log/Log.h"
#include "platform/tracking/Dataset.h"
#include "platform/tracking/SharedLayout.h"
#include "platform/video/Decoding.h"
#include "platform/video/VideoDecoder.h"
#include "platform/zip/ZipArchive.h"

namespace brisklet::pack {

namespace fs = std::filesystem;

namespace {

// Upper limit for the features strongestOf picks per page; a page with fewer gives all it has.
constexpr std::size_t kDrawnFeatures = 150;
constexpr int kStraightLevels = 14;  // octaves of the page pyramid's straight views
// The share of a page's features that another page prints alike at the same place from which
// the check warns, though the page still has enough of its own (a page with too few of its own
// is a problem whatever the share).
constexpr double kAlikeWarning = 0.4;
// What the install lets files the list does not name take, all together.
constexpr std::uintmax_t kUnlistedAllowance = 64 * 1024;

// A file that cannot be opened gives an empty vector, not an error, so the three JSON checks below
// first test that their file exists.
std::vector<std::uint8_t> readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A scratch folder, removed with everything in it when it goes.
class ScratchFolder {
public:
    // mkdtemp replaces the X's in `pattern` itself, hence the mutable string, and creates the
    // folder. If it fails, m_path stays empty, which checkPackage tests before it unpacks.
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "brisklet-check-XXXXXX").string();
        if (::mkdtemp(pattern.data())) m_path = pattern;
    }
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    ~ScratchFolder() {
        std::error_code ignored;
        if (!m_path.empty()) fs::remove_all(m_path, ignored);
    }
    // A copy would remove the folder in its own destructor while the first object still uses it.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

// The decoder's own complaints about broken media, kept out of the report while it lives: the
// finding says what is wrong.
class QuietDecoding {
public:
    QuietDecoding() { routeDecodingLog(&m_log); }
    // The route is cleared in the destructor's body, which runs before m_log is destroyed, so the
    // decoder is not left with a dangling pointer. It goes back to null, not to an earlier route,
    // so lifetimes of two such objects must not overlap.
    ~QuietDecoding() { routeDecodingLog(nullptr); }
    QuietDecoding(const QuietDecoding&) = delete;
    QuietDecoding& operator=(const QuietDecoding&) = delete;

private:
    Log m_log{Log::Echo::Silent};
};

// Adds to a list it does not own, so it must not outlive that list. It is cheap enough to make on
// the spot for a single finding, as checkPages does.
struct Findings {
    std::vector<Finding>& list;
    void problem(std::string text) { list.push_back({Severity::Problem, std::move(text)}); }
    void warning(std::string text) { list.push_back({Severity::Warning, std::move(text)}); }
    void note(std::string text) { list.push_back({Severity::Note, std::move(text)}); }
};

// For the text only; thresholds are tested on the unrounded share. Both 0.396 and 0.404 print as
// "40%", though only the second reaches kAlikeWarning.
std::string percent(double share) { return std::to_string(std::lround(share * 100)) + "%"; }

// The ZIP that `package` names: itself, or the one ZIP in that folder.
Result<fs::path> zipOf(const fs::path& package) {
    std::error_code ec;
    // A path that is not a folder has to be an existing regular file and is then taken whatever
    // its extension; a folder has to hold exactly one ZIP, since choosing among several would be a
    // guess.
    if (!fs::is_directory(package, ec)) {
        if (!fs::is_regular_file(package, ec)) return Error{package.string() + " does not exist"};
        return package;
    }
    std::vector<fs::path> zips;
    for (fs::directory_iterator it(package, ec); !ec && it != fs::directory_iterator();
         it.increment(ec))
        if (it->path().extension() == ".zip") zips.push_back(it->path());
    if (zips.size() != 1)
        return Error{package.string() + (zips.empty() ? " holds no ZIP" : " holds several ZIPs") +
                     ": name the package's ZIP"};
    return zips.front();
}

// Every entry written into `folder`, as the install writes them, by name with its size.
std::map<std::string, std::uintmax_t> unpack(const std::vector<std::uint8_t>& bytes,
                                             const fs::path& folder, Findings& found) {
    // Holds the entries that were read to their end. One that is refused or breaks off is left
    // out, so the later steps treat it as absent from the ZIP.
    std::map<std::string, std::uintmax_t> written;
    Result<ZipArchive> archive = ZipArchive::open(bytes);
    if (!archive.ok()) {
        found.problem("the ZIP does not open (" + archive.error() +
                      "): every install ends in an error; pack it again");
        return written;
    }
    for (const ZipEntry& entry : archive->entries()) {
        if (entry.kind == ZipEntryKind::Folder) continue;
        // The name is joined to the scratch folder's path below, so this test has to come before
        // the output file is opened.
        if (!isPlainFileName(entry.name)) {
            found.problem("the ZIP's entry \"" + entry.name +
                          "\" is not a plain file name: the install refuses the package");
            continue;
        }
        Result<ZipEntryReader> reader = archive->openEntry(entry);
        std::ofstream out(folder / entry.name, std::ios::binary | std::ios::trunc);
        std::vector<std::uint8_t> chunk(1 << 16);
        // Failure to open and failure to read both end up in `n`, so one test after the loop
        // reports either. Reading goes on in chunks of 65536 bytes until a read returns 0, which
        // marks the end of the entry.
        Result<std::size_t> n = reader.ok() ? reader->read(chunk) : Error{reader.error()};
        for (; n.ok() && *n > 0; n = reader->read(chunk))
            out.write(reinterpret_cast<const char*>(chunk.data()),
                      static_cast<std::streamsize>(*n));
        if (!n.ok()) {
            found.problem("the ZIP's " + entry.name + " cannot be read (" + n.error() +
                          "): the install fails; pack it again");
            continue;
        }
        // The size is the one the archive states for the entry. If two entries share a name, the
        // later one replaces the earlier, in the folder as in this map.
        written[entry.name] = entry.size;
    }
    return written;
}

// Length of a page's media in ms, or why it does not play.
Result<std::int32_t> mediaLength(const fs::path& file) {
    if (file.extension() == ".mp3") {
        const std::vector<std::uint8_t> bytes = readBytes(file);
        TRY(const AudioClip clip, decodeAudioClip(bytes, file.filename().string(), ClipSpace::Flat,
                                                  ClipLoading::Decoded));
        // The clip's length is in seconds: 12.5 becomes 12500, and fractions of a millisecond are
        // cut off.
        return static_cast<std::int32_t>(clip.length() * 1000);
    }
    VideoDecoder decoder;
    TRY_VOID(decoder.open(file.string()));
    Texture picture;
    // The first picture and the last: a file cut short fails at its end.
    TRY_VOID(decoder.decodeAt(0, picture));
    // Times count from 0, so a video of 60000 ms is asked for its picture at 59999. The max keeps
    // a duration of 0 from asking for a negative time; checkMedia reports that case.
    TRY_VOID(decoder.decodeAt(std::max(decoder.durationMs() - 1, 0), picture));
    return decoder.durationMs();
}

// Leaves its result in page.mediaMs, and only for media that decodes and has a positive length. In
// the other cases the field keeps its initial value and the reason goes into the page's findings.
void checkMedia(CheckedPage& page, const fs::path& folder,
                const std::map<std::string, std::uintmax_t>& written) {
    Findings found{page.findings};
    if (!written.contains(page.media)) {
        found.problem("the ZIP has no " + page.media +
                      ": the page is found but plays nothing; put the media beside the page "
                      "pictures (\".mp3\" for a page with \"r\" at index 5, \".mp4\" for others)");
        return;
    }
    Result<std::int32_t> length = mediaLength(folder / page.media);
    if (!length.ok()) {
        // The decoder names the unpacked file; the course maker knows it by its name.
        std::string why = length.error();
        const std::string unpacked = (folder / page.media).string();
        // A message that does not contain the scratch path is passed on as it is.
        if (const std::size_t at = why.find(unpacked); at != std::string::npos)
            why.replace(at, unpacked.size(), page.media);
        found.problem(page.media + " does not decode (" + why +
                      "): the page shows no video; export it again as H.264 MP4 or MP3");
    } else if (*length <= 0) {
        found.problem(page.media + " has no playing time: export it again");
    } else {
        page.mediaMs = *length;
    }
}

// Run after checkMedia, whose page.mediaMs decides whether the sentences can be held against the
// media's length. A missing lesson file is a note only, while one that does not bind is a problem
// and leaves page.sentences unset.
void checkLesson(CheckedPage& page, const fs::path& lessons) {
    Findings found{page.findings};
    const fs::path file = lessons / (page.name + ".json");
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        found.note("no lesson file " + file.string() + ": the page shows its book's lesson");
        return;
    }
    const std::vector<std::uint8_t> bytes = readBytes(file);
    Result<std::vector<LessonSentence>> sentences =
        readLessonSentences({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    if (!sentences.ok()) {
        found.problem(file.string() + " does not bind (" + sentences.error() +
                      "): the lesson screen shows no sentences");
        return;
    }
    page.sentences = static_cast<int>(sentences->size());
    std::vector<Finding> more = sentenceFindings(*sentences);
    // Without a known length, windows past the end cannot be judged and that test is left out. Its
    // findings go in front of those about single sentences.
    if (page.mediaMs > 0) {
        std::vector<Finding> cover = mediaCoverFindings(*sentences, page.media, page.mediaMs);
        more.insert(more.begin(), cover.begin(), cover.end());
    }
    for (Finding& finding : more)
        page.findings.push_back({finding.severity, "lesson: " + std::move(finding.text)});
}

std::vector<cv::KeyPoint> strongestOf(const ImageTarget& target) {
    std::vector<cv::KeyPoint> straight;
    for (const cv::KeyPoint& k : target.page.features.keypoints)
        if (k.octave < kStraightLevels) straight.push_back(k);
    // Strongest response first. The stable sort keeps equal ones in the dataset's order, so the
    // same package gives the same selection each time.
    std::stable_sort(
        straight.begin(), straight.end(),
        [](const cv::KeyPoint& a, const cv::KeyPoint& b) { return a.response > b.response; });
    if (straight.size() > kDrawnFeatures) straight.resize(kDrawnFeatures);
    return straight;
}

// Works in two passes over the dataset's targets. Index i means the same page in dataset.targets,
// alike and pages, so the first pass must add one page for each target and skip none, or the
// second would compare the wrong ones.
std::vector<CheckedPage> checkPages(const Dataset& dataset, const fs::path& folder,
                                    const std::map<std::string, std::uintmax_t>& written,
                                    const fs::path& lessons) {
    const std::vector<std::vector<LookAlike>> alike = lookAlikePages(dataset);
    std::vector<CheckedPage> pages;
    for (std::size_t i = 0; i < dataset.targets.size(); ++i) {
        const ImageTarget& target = dataset.targets[i];
        CheckedPage page;
        page.name = target.name;
        page.media = target.name + (isAudioTarget(target.name) ? ".mp3" : ".mp4");
        page.picture = decodePicture(target);
        // A negative trackability means the dataset holds none. A stored 62 is kept; a stored -1
        // is worked out from the picture if there is one; without a picture it stays -1, and the
        // warning below is skipped.
        page.trackability = target.trackability >= 0 || page.picture.empty()
                                ? target.trackability
                                : trackabilityOf(pagePicture(page.picture));
        page.strongest = strongestOf(target);
        for (const cv::KeyPoint& k : target.page.features.keypoints)
            if (target.shared.at(target.page.imageSize, k.pt)) page.shared.push_back(k);
        if (page.trackability >= 0 && page.trackability < kLowTrackability) {
            Findings{page.findings}.warning(
                "trackability " + std::to_string(page.trackability) + " of 100, below " +
                std::to_string(kLowTrackability) +
                ": too plain or too repetitive to be found reliably; give the page more "
                "texture, pictures or text that differ across it");
        }
        // Has to run before checkLesson, which reads the media length set here.
        checkMedia(page, folder, written);
        if (!lessons.empty()) checkLesson(page, lessons);
        pages.push_back(std::move(page));
    }
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // A page with no look-alike keeps its likest fields at their defaults.
        if (alike[i].empty()) continue;
        const LookAlike& most = alike[i].front();  // most shared first
        pages[i].likest = dataset.targets[most.page].name;
        pages[i].likestShare = most.share;
        const std::size_t own = distinctFeatureCount(dataset.targets[i]);
        const bool tooLittle = own < kMinDistinctFeatures;
        // The likest page is recorded above in any case, but a finding needs one of two reasons. A
        // share of 0.25 with enough features of its own gives none, 0.5 with enough gives a
        // warning, and 0.25 with too few gives a problem.
        if (most.share < kAlikeWarning && !tooLittle) continue;
        const std::string text =
            "looks like " + pages[i].likest + ": " + percent(most.share) +
            " of its features are at the same place on both (drawn orange), which the camera " +
            "passes over; " + std::to_string(own) + " features of its own tell it apart" +
            (tooLittle ? ", fewer than the " + std::to_string(kMinDistinctFeatures) +
                             " it needs, so the camera will take one for the other"
                       : "") +
            "; make the pages differ more there";
        pages[i].findings.push_back({tooLittle ? Severity::Problem : Severity::Warning, text});
    }
    return pages;
}

// The file list beside the package against what the ZIP holds.
void checkFileList(const fs::path& file, const std::string& name,
                   const std::map<std::string, std::uintmax_t>& written, Findings& found) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        found.problem("no file list " + file.string() +
                      ": the app cannot install the package without it; ship the NAME.txt that "
                      "brisklet-pack wrote (or name it with --file-list)");
        return;
    }
    // `name` is empty when the ZIP did not hold exactly one dataset description; there is then
    // nothing to compare the list's name with.
    if (!name.empty() && file.stem() != name)
        found.problem("the file list " + file.filename().string() + " is not " + name +
                      ".txt: the package screen reads the list named after the folder");
    const std::vector<std::uint8_t> bytes = readBytes(file);
    Result<Json> list =
        parseJsonObject({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    // Null both when the text does not parse and when it has no "data", so one test covers the
    // two; the message adds the parser's error if there is one. It points into `list`, which must
    // stay alive as long as it is used.
    const Json* data = list.ok() && list->contains("data") ? &(*list)["data"] : nullptr;
    if (!data || !data->is_array()) {
        found.problem("the file list " + file.string() +
                      " is not a JSON object with a \"data\" list" +
                      (list.ok() ? std::string() : " (" + list.error() + ")") +
                      ": the package shows as not installed");
        return;
    }
    std::map<std::string, std::uintmax_t> listed;
    for (std::size_t i = 0; i < data->size(); ++i) {
        const Json& entry = (*data)[i];
        // A negative or fractional size is not an unsigned number and is refused here. The bad
        // entry is reported by its place, counted from 1, and skipped, so a file it was meant to
        // name can also turn up as unlisted below.
        if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string() ||
            !entry.contains("size") || !entry["size"].is_number_unsigned()) {
            found.problem("the file list's entry " + std::to_string(i + 1) +
                          " has no file name and size in bytes: the install check fails");
            continue;
        }
        // If the list names a file twice, the later size is the one compared.
        listed[entry["name"].get<std::string>()] = entry["size"].get<std::uintmax_t>();
    }
    std::uintmax_t unlisted = 0;
    // The comparison goes both ways: this loop finds files that are unlisted or differ in size,
    // the last one finds listed files the ZIP lacks.
    for (const auto& [entry, size] : written) {
        const auto it = listed.find(entry);
        if (it == listed.end()) {
            unlisted += size;
            found.warning(entry +
                          " is in the ZIP but not in the file list: installed, never checked");
        } else if (it->second != size) {
            found.problem(entry + " has " + std::to_string(size) + " bytes in the ZIP, " +
                          std::to_string(it->second) +
                          " in the file list: the install fails; ship the list packed with it");
        }
    }
    // The allowance is for the sum, not for a single file. Two unlisted files of 40000 bytes each
    // give a warning apiece, and together, at 80000 against 65536, this problem too.
    if (unlisted > kUnlistedAllowance)
        found.problem("the files the list does not name take " + std::to_string(unlisted) +
                      " bytes, more than the install allows: it stops; ship the list packed with "
                      "the ZIP");
    for (const auto& [entry, size] : listed)
        if (!written.contains(entry))
            found.problem(entry +
                          " is in the file list but not in the ZIP: every install ends in "
                          "\"Install error\"");
}

// The catalogue entry beside the package, when there is one, against the ZIP.
void checkCatalogueEntry(const fs::path& file, const CheckReport& report, Findings& found) {
    std::error_code ec;
    // The entry is optional here, so its absence is a note, unlike a missing file list, which is a
    // problem.
    if (!fs::is_regular_file(file, ec)) {
        found.note("no catalogue entry " + file.filename().string() +
                   " beside the ZIP: not checked");
        return;
    }
    const std::vector<std::uint8_t> bytes = readBytes(file);
    Result<Json> entry =
        parseJsonObject({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    if (!entry.ok()) {
        found.problem("the catalogue entry " + file.string() + " does not read (" + entry.error() +
                      "): its package is left out of the catalogue");
        return;
    }
    // A member without text reads as "", so a missing zipFile is reported below as a mismatch and
    // needs no test of its own.
    const auto text = [&](const char* key) { return memberText(*entry, key).value_or(""); };
    // The order of the tests matters: the value is read only once the member is known to exist and
    // to be an unsigned number.
    if (!(*entry).contains("zipSize") || !(*entry)["zipSize"].is_number_unsigned() ||
        (*entry)["zipSize"].get<std::uintmax_t>() != report.zipSize)
        found.problem("the catalogue entry's zipSize is " + text("zipSize") + ", but the ZIP has " +
                      std::to_string(report.zipSize) +
                      " bytes: every download ends in \"Download error\"; use the entry packed "
                      "with the ZIP");
    // The entry names the ZIP without its extension, so "book1" has to match "book1.zip"; the stem
    // gives that form.
    if (text("zipFile") != report.zip.stem().string())
        found.problem("the catalogue entry's zipFile is \"" + text("zipFile") +
                      "\", but the ZIP is " + report.zip.filename().string() +
                      ": the download asks for another file");
    if (text("folder") != report.name)
        found.problem("the catalogue entry's folder is \"" + text("folder") +
                      "\", but the dataset is " + report.name +
                      ".xml: the AR scene finds no pages");
}

}  // namespace

// Adds the package's own findings to those of all its pages, so a problem on one page shows in the
// total.
int CheckReport::count(Severity severity) const {
    const auto in = [&](const std::vector<Finding>& list) {
        return static_cast<int>(std::count_if(
            list.begin(), list.end(), [&](const Finding& f) { return f.severity == severity; }));
    };
    int total = in(findings);
    for (const CheckedPage& page : pages) total += in(page.findings);
    return total;
}

CheckReport checkPackage(const CheckOptions& options) {
    CheckReport report;
    Findings found{report.findings};
    Result<fs::path> zip = zipOf(options.package);
    if (!zip.ok()) {
        found.problem(zip.error());
        return report;
    }
    report.zip = *zip;
    const std::vector<std::uint8_t> bytes = readBytes(report.zip);
    report.zipSize = bytes.size();
    // Locals are destroyed in reverse order: the decoding log is released first, then the folder
    // goes with the unpacked files. Both must live until the pages have been checked, as the media
    // is decoded from this folder.
    const ScratchFolder scratch;
    const QuietDecoding quiet;
    if (scratch.path().empty()) {
        found.problem("cannot make a scratch folder to unpack the package into");
        return report;
    }
    const std::map<std::string, std::uintmax_t> written = unpack(bytes, scratch.path(), found);

    // The package's name is taken from its one .xml entry, not from the ZIP, whose file name may
    // differ from the package name.
    std::vector<std::string> descriptions;
    for (const auto& [entry, size] : written)
        if (fs::path(entry).extension() == ".xml") descriptions.push_back(entry);
    // With no dataset or several, report.name stays empty and no page is checked, but the file
    // list and catalogue steps still run.
    if (descriptions.size() == 1) {
        report.name = fs::path(descriptions.front()).stem().string();
        Result<Dataset> dataset = loadDataset(scratch.path() / descriptions.front());
        if (dataset.ok())
            report.pages = checkPages(*dataset, scratch.path(), written, options.lessons);
        else
            found.problem(dataset.error() + ": the AR scene finds no pages; pack it again");
    } else {
        found.problem(descriptions.empty()
                          ? "the ZIP holds no dataset (NAME.xml and NAME.dat): the AR scene finds "
                            "no pages"
                          : "the ZIP holds several datasets: the AR scene loads only the one named "
                            "after the package");
    }
    if (options.lessons.empty())
        found.note("no lesson files given (--lessons): sentences not checked");

    // The list and the catalogue entry are looked for next to the ZIP under the dataset's name, so
    // this part must follow the search for the dataset. A list given in the options takes the
    // place of the one beside the ZIP.
    const fs::path beside = report.zip.parent_path();
    checkFileList(options.fileList.empty() ? beside / (report.name + ".txt") : options.fileList,
                  report.name, written, found);
    checkCatalogueEntry(beside / (report.name + ".catalogue.json"), report, found);
    return report;
}

}  // namespace brisklet::pack
