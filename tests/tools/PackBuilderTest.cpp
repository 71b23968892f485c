/*
 * Builds packages from a small folder of generated pages and checks what comes out: the ZIP, the
 * dataset inside it, the file list, the catalogue entry and the warnings. The fixture writes a
 * fresh page folder and default options for each test; a test changes either one, builds, and
 * reads the results back from disk. Some tests go further, loading the dataset into the recogniser
 * or running the packing program itself. Refused input must leave an earlier package as it was.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>

#include "brisklet-pack/PackageBuilder.h"
#include "platform/tracking/CameraSource.h"
#include "platform/tracking/Recogniser.h"
#include "platform/video/TestMedia.h"

namespace brisklet::pack {
namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole file. The stream is a temporary, closed when the statement ends, so the bytes
// are ready for a build that follows at once.
void writeAll(const fs::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

struct ZipEntry {
    std::string name;
    std::string data;
};

// Returns the entries in archive order, since the tests check the order too, with their contents
// unpacked: stat.size is the unpacked size and zip_fread inflates as it reads. An archive that
// cannot be opened gives an empty list, which the caller's size check catches.
std::vector<ZipEntry> readZip(const fs::path& path) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!archive) return {};
    std::vector<ZipEntry> entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
        std::string data(stat.size, '\0');
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        zip_fread(file, data.data(), stat.size);
        zip_fclose(file);
        entries.push_back({stat.name, std::move(data)});
    }
    zip_close(archive);
    return entries;
}

// A page folder with two video pages and an audio page; media bytes stand in for real media,
// which the builder copies but never decodes.
class PackFolder : public ::testing::Test {
protected:
    // The folder is named after the running test and emptied first, so nothing from an earlier run
    // or another test can slip into a package. RefusesBadInputAndKeepsTheOldPackage also calls
    // this itself to undo its changes.
    void SetUp() override {
        root = fs::path(BRISKLET_BINARY_DIR) / "test-output" / "pack" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(root);
        pages = root / "pages";
        fs::create_directories(pages);
        cv::imwrite((pages / "P0001v1.png").string(), drawSamplePage(1));
        cv::imwrite((pages / "P0001r1.jpg").string(), drawSamplePage(2, {640, 480}));
        cv::imwrite((pages / "P0002v1.png").string(), drawSamplePage(3));
        // The media files differ in length and in letter, so a mix-up between them would show in
        // the sizes and contents.
        writeAll(pages / "P0001v1.mp4", std::string(3000, 'v'));
        writeAll(pages / "P0001r1.mp3", std::string(1200, 'a'));
        writeAll(pages / "P0002v1.mp4", std::string(4500, 'w'));
        // The order is page folder, package name, output folder, ZIP name, display name and page
        // width. Package and ZIP names differ on purpose, so a test can tell which of them each
        // output file takes.
        options = {pages, "unit1", root / "out", "Unit1Zip", "Unit One", 0.2f};
    }

    // A package that must build.
    static PackResult built(const PackOptions& with) {
        // A failed build is recorded but does not end the test, and the caller then gets an empty
        // result. Callers therefore check a count before they index into it.
        Result<PackResult> result = buildPackage(with);
        EXPECT_TRUE(result.ok()) << result.error();
        return std::move(result).valueOr({});
    }

    // Whether one of the package's warnings says `text`.
    static bool warns(const PackResult& result, const std::string& text) {
        return std::any_of(result.warnings.begin(), result.warnings.end(),
                           [&](const std::string& w) { return w.find(text) != std::string::npos; });
    }

    fs::path root, pages;
    PackOptions options;
};

TEST_F(PackFolder, BuildsDatasetZipFileListAndCatalogueEntry) {
    writeAll(pages / "P0009v1.mp4", "stray");
    const PackResult result = built(options);
    const fs::path out = root / "out";

    // The order is part of the check: the two dataset files first, then the media sorted by name,
    // where "P0001r1" comes before "P0001v1" because r sorts before v.
    const std::vector<std::string> names = {"unit1.xml", "unit1.dat", "P0001r1.mp3", "P0001v1.mp4",
                                            "P0002v1.mp4"};
    const std::vector<ZipEntry> zip = readZip(out / "Unit1Zip.zip");
    ASSERT_EQ(zip.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(zip[i].name, names[i]);
        EXPECT_EQ(result.files[i].name, names[i]);
        // The listed sizes are those of the unpacked files, not of their compressed form in the
        // ZIP.
        EXPECT_EQ(result.files[i].size, zip[i].data.size()) << names[i];
    }
    EXPECT_EQ(zip[1].data, readAll(out / "unit1.dat"));
    EXPECT_EQ(zip[4].data, readAll(pages / "P0002v1.mp4"));

    const auto list = nlohmann::json::parse(readAll(out / "unit1.txt"));
    ASSERT_EQ(list["data"].size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(list["data"][i]["name"], names[i]);
        EXPECT_EQ(list["data"][i]["size"], zip[i].data.size());
    }

    const auto entry = nlohmann::json::parse(readAll(out / "unit1.catalogue.json"));
    EXPECT_EQ(entry["name"], "Unit One");
    EXPECT_EQ(entry["folder"], "unit1");
    EXPECT_EQ(entry["zipFile"], "Unit1Zip");
    EXPECT_EQ(entry["zipSize"], fs::file_size(out / "Unit1Zip.zip"));
    EXPECT_EQ(entry["zipSize"], result.zipSize);
    // The tolerance of 0.005 leaves room for a size in megabytes rounded to two decimals.
    EXPECT_NEAR(entry["sizeMB"].get<double>(), static_cast<double>(result.zipSize) / (1024 * 1024),
                0.005);
    // Comparing the whole list also shows that the three ordinary pages raise no warning.
    EXPECT_EQ(result.warnings,
              std::vector<std::string>{"P0009v1.mp4 belongs to no page and is left out"});
    // The name ending in .part must be gone once the build has succeeded.
    EXPECT_FALSE(fs::exists(out / "Unit1Zip.zip.part"));
}

TEST_F(PackFolder, ItsDatasetLoadsAndItsPagesAreRecognised) {
    built(options);
    const Result<Dataset> load = loadDataset(root / "out" / "unit1.xml");
    ASSERT_TRUE(load) << load.error();
    ASSERT_EQ(load->targets.size(), 3u);
    // Targets are in name order, so the audio page comes first. Its picture is 640 by 480, and the
    // height follows from the width in the options: 0.2 * 480 / 640 = 0.15.
    EXPECT_EQ(load->targets[0].name, "P0001r1");
    EXPECT_FLOAT_EQ(load->targets[0].physicalSize.width, 0.2f);
    EXPECT_FLOAT_EQ(load->targets[0].physicalSize.height, 0.15f);

    auto dataset = std::make_shared<const Dataset>(*load);
    Recogniser recogniser;
    recogniser.addDataset(dataset);
    SyntheticCamera camera;
    // Shows one page at a slant. A single frame has to be enough to detect it, and a different
    // page of the same dataset must not be reported along with it.
    camera.showPage(cv::imread((pages / "P0002v1.png").string()), *namedPose("tilted"));
    recogniser.processFrame(*camera.newestFrame());
    EXPECT_EQ(recogniser.result("P0002v1")->status, TargetStatus::Detected);
    EXPECT_EQ(recogniser.result("P0001v1")->status, TargetStatus::NotFound);
}

// The second build goes to another folder, and the two ZIPs must match byte for byte. Nothing that
// differs between runs, such as the output path, may get into the archive. The next test relies on
// this when it rebuilds before each case.
TEST_F(PackFolder, SameInputsGiveTheSameZip) {
    built(options);
    const std::string first = readAll(root / "out" / "Unit1Zip.zip");
    options.output = root / "again";
    built(options);
    EXPECT_EQ(readAll(root / "again" / "Unit1Zip.zip"), first);
}

TEST_F(PackFolder, RefusesBadInputAndKeepsTheOldPackage) {
    built(options);
    const std::string before = readAll(root / "out" / "Unit1Zip.zip");
    // Each change is applied after a good build and may alter the files, the options or both. The
    // message is a fragment that the error must contain.
    struct Case {
        std::string what;
        std::function<void(PackOptions&)> change;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"video page without .mp4", [&](PackOptions&) { fs::remove(pages / "P0002v1.mp4"); },
         "page P0002v1 has no P0002v1.mp4"},
        {"audio page with .mp4 only",
         [&](PackOptions&) { fs::rename(pages / "P0001r1.mp3", pages / "P0001r1.mp4"); },
         "page P0001r1 has no P0001r1.mp3"},
        {"unreadable picture",
         [&](PackOptions&) {
             // The page also gets its video, so that the picture is the only thing wrong with it.
             // The blank page below is set up the same way.
             writeAll(pages / "P0003v1.png", "not a picture");
             writeAll(pages / "P0003v1.mp4", "v");
         },
         "cannot read the page picture"},
        {"blank page",
         [&](PackOptions&) {
             cv::imwrite((pages / "P0003v1.png").string(),
                         cv::Mat(640, 480, CV_8UC3, cv::Scalar::all(255)));
             writeAll(pages / "P0003v1.mp4", "v");
         },
         "page P0003v1 has too little texture to be recognised (0 features"},
        {"two pictures of one page",
         [&](PackOptions&) { fs::copy_file(pages / "P0001v1.png", pages / "P0001v1.jpg"); },
         "has two pictures"},
        {"package name with a folder", [](PackOptions& o) { o.name = "../unit1"; },
         "package name \"../unit1\" is not a plain file name"},
        {"package name with a separator", [](PackOptions& o) { o.name = "a/b"; },
         "not a plain file name"},
        {"empty package name", [](PackOptions& o) { o.name = ""; }, "not a plain file name"},
        {"ZIP name with a folder", [](PackOptions& o) { o.zipName = "x/../../y"; }, "ZIP name"},
        {"missing page folder", [&](PackOptions& o) { o.pages = root / "nowhere"; },
         "does not exist"},
        {"folder without pages", [&](PackOptions& o) { o.pages = root / "out"; },
         "no page pictures"},
        {"bad page width", [](PackOptions& o) { o.pageWidth = -1; }, "page width"},
    };
    for (const Case& c : cases) {
        // Each case damages the folder or the options, so both are made anew. The rebuild then
        // puts a good package in place for the refused build to leave alone; it equals `before`
        // because the same inputs give the same bytes.
        SetUp();
        built(options);
        PackOptions changed = options;
        c.change(changed);
        const Result<PackResult> refused = buildPackage(changed);
        ASSERT_FALSE(refused.ok()) << c.what << ": built";
        EXPECT_NE(refused.error().find(c.message), std::string::npos)
            << c.what << ": " << refused.error();
        // A refused build must not touch the existing ZIP, whatever stage it failed at.
        EXPECT_EQ(readAll(root / "out" / "Unit1Zip.zip"), before) << c.what;
    }
}

// Only the length and the character at index 5 count, as "xxxxxrx" shows. "P00001r1" fails with
// eight characters and its r at index 6, and "P001r1" with six characters and its r at index 4.
TEST(AudioPage, SevenCharactersWithLowerCaseRAtIndexFive) {
    EXPECT_TRUE(isAudioPage("P0001r1"));
    EXPECT_TRUE(isAudioPage("xxxxxrx"));
    EXPECT_FALSE(isAudioPage("P0001R1"));
    EXPECT_FALSE(isAudioPage("P00001r1"));
    EXPECT_FALSE(isAudioPage("P001r1"));
    EXPECT_FALSE(isAudioPage("P0001v1"));
}

// The tool itself: exit status and message on stderr.
int runTool(const std::string& arguments, std::string& stderrText) {
    const fs::path errors = fs::path(BRISKLET_BINARY_DIR) / "test-output" / "pack" / "stderr.txt";
    const std::string command = "'" BRISKLET_BINARY_DIR "/tools/brisklet-pack/brisklet-pack' " +
                                arguments + " 2>'" + errors.string() + "' >/dev/null";
    const int status = std::system(command.c_str());
    stderrText = readAll(errors);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Pages that will be hard to find are packed with a warning naming the page and why; every
// page's trackability is reported and kept in the dataset.
TEST_F(PackFolder, WarnsAboutSmallAndPlainPagesAndKeepsTheirTrackability) {
    cv::Mat plain(640, 480, CV_8UC3, cv::Scalar(225, 225, 225));  // blank but for one corner
    // One corner of 120 by 120 pixels keeps some texture, so the page is still packed but warned
    // about. A fully blank page is refused, as tested above.
    drawSamplePage(7, {480, 640})(cv::Rect(0, 0, 120, 120)).copyTo(plain(cv::Rect(0, 0, 120, 120)));
    cv::imwrite((pages / "P0002v1.png").string(), plain);
    // The proportions stay 4 to 3, so only the number of pixels changes.
    cv::imwrite((pages / "P0001r1.jpg").string(), drawSamplePage(2, {360, 270}));
    const PackResult result = built(options);
    ASSERT_EQ(result.pages.size(), 3u);
    for (const PackedPage& page : result.pages) EXPECT_GE(page.trackability, 0) << page.name;
    const auto warned = [&](const std::string& text) { return warns(result, text); };
    EXPECT_TRUE(warned("page P0001r1 has a small picture (360x270"))
        << ::testing::PrintToString(result.warnings);
    EXPECT_TRUE(warned("page P0002v1 is too plain or too repetitive to be found reliably"))
        << ::testing::PrintToString(result.warnings);
    // An ordinary page must not be named in any warning, whatever its kind.
    EXPECT_FALSE(warned("P0001v1")) << ::testing::PrintToString(result.warnings);
    const Result<Dataset> load = loadDataset(options.output / "unit1.xml");
    ASSERT_TRUE(load) << load.error();
    // Relies on the result and the dataset listing the pages in the same order. The values must be
    // equal, so trackability has to survive being written and loaded again.
    for (std::size_t i = 0; i < result.pages.size(); ++i)
        EXPECT_EQ(load->targets[i].trackability, result.pages[i].trackability);
}

// Two pages the same but for a small patch: the recogniser passes over what they share, so the
// patch alone tells them apart. The pack warns about both and keeps what they share.
TEST_F(PackFolder, WarnsAboutPagesThatDifferOnlyInAPatchAndKeepsWhatTheyShare) {
    // Starts from the picture of P0001v1 and replaces a square of 120 by 120 pixels at (100, 300)
    // with the same area of another page. The rest is identical.
    cv::Mat copy = drawSamplePage(1);
    drawSamplePage(9)(cv::Rect(100, 300, 120, 120)).copyTo(copy(cv::Rect(100, 300, 120, 120)));
    cv::imwrite((pages / "P0002v1.png").string(), copy);
    const PackResult result = built(options);
    const auto warned = [&](const std::string& text) { return warns(result, text); };
    // The likeness is reported from both sides, each warning naming the page it is about first, so
    // either page leads to the other. The unrelated audio page must stay out of it.
    EXPECT_TRUE(warned("page P0002v1 looks like page P0001v1 ("))
        << ::testing::PrintToString(result.warnings);
    EXPECT_TRUE(warned("page P0001v1 looks like page P0002v1 ("))
        << ::testing::PrintToString(result.warnings);
    EXPECT_FALSE(warned("P0001r1")) << ::testing::PrintToString(result.warnings);
    const Result<Dataset> load = loadDataset(options.output / "unit1.xml");
    ASSERT_TRUE(load) << load.error();
    // At least one feature of the page must be marked as shared in the loaded dataset, so the mark
    // is stored with it and not just used for the warning.
    EXPECT_TRUE(load->find("P0002v1")->shared.any());
}

TEST_F(PackFolder, ToolReportsSuccessAndFailure) {
    // Real media: the pack ends with the check, which decodes them.
    for (const char* page : {"P0001v1.mp4", "P0002v1.mp4"})
        fs::copy_file(test::testMediaDir() / "colours.mp4", pages / page,
                      fs::copy_options::overwrite_existing);
    fs::copy_file(test::testMediaDir() / "tone.mp3", pages / "P0001r1.mp3",
                  fs::copy_options::overwrite_existing);
    std::string errors;
    const std::string common =
        "--pages '" + pages.string() + "' --out '" + (root / "cli").string() + "'";
    // No ZIP name is given here, and the ZIP then takes the package name: unit1.zip.
    EXPECT_EQ(runTool(common + " --name unit1", errors), 0) << errors;
    EXPECT_TRUE(fs::exists(root / "cli" / "unit1.zip"));
    EXPECT_TRUE(fs::exists(root / "cli" / "unit1.txt"));

    EXPECT_EQ(runTool(common + " --name 'a/b'", errors), 1);
    // The tool puts its own name in front of the builder's message, which is otherwise the same as
    // in the tests that call the builder directly.
    EXPECT_NE(errors.find("brisklet-pack: package name \"a/b\" is not a plain file name"),
              std::string::npos)
        << errors;

    fs::remove(pages / "P0001v1.mp4");
    EXPECT_EQ(runTool(common + " --name unit1", errors), 1);
    EXPECT_NE(errors.find("page P0001v1 has no P0001v1.mp4"), std::string::npos) << errors;

    // With required options left out, the exact status is not fixed, only that it is not 0 and
    // that the message names a missing option.
    EXPECT_NE(runTool("--pages x", errors), 0);
    EXPECT_NE(errors.find("--name"), std::string::npos) << errors;
}

}  // namespace
}  // namespace brisklet::pack
