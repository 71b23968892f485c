// The install of a received archive into its package folder: what is written, what is refused
// before anything is written, the written file list, the check of the folder against the
// packaged file list, the bounds on what is written, that a failure takes back what it wrote,
// and each failure's status and panels.

#include <cstring>

#include "PackageDialog.h"
#include "SilentServer.h"
#include "packages/PackageFiles.h"

namespace brisklet::test {
namespace {

constexpr std::string_view kDamaged =
    "File size : 35.5MB\r\nInstall error\r\nThe book received is damaged.";

// Calls ExtractZipFile() directly with archives made in memory. prepare() writes the packaged
// list, selects the book and opens the progress panel; install() then runs to its end within the
// call, so status, panels and files are checked at once, without running frames. The packaged list
// has two roles: it bounds what may be written, and the finished folder is checked against it.
class Install : public PackageDialogTest {
protected:
    // The download that prepare() starts never completes: the install is handed its bytes here.
    SilentServer silent;

    void SetUp() override {
        start([this](Config& config) { config.globalServer = silent.base() + "/arapp/"; });
        run->frames(1);
    }
    // Ends the scene while the silent server still exists. `silent` is destroyed before the base
    // class's members, so leaving `run` to its destructor would reverse that order.
    void TearDown() override { run.reset(); }

    // Selects the package with `list` as its packaged file list and shows the progress panel,
    // as when a download completes.
    void prepare(const std::string& list) {
        // The list is in place before the book is selected, so the dialog works with this case's
        // list and not with the one before.
        writeFileList("B1", list);
        select(0);
        ctrl->UnZipFile();
        run->frames(1);
    }
    void install(const Bytes& zip) {
        // The target folder is passed as text with a closing slash.
        ctrl->ExtractZipFile(zip, (dataRoot() / "B1").string() + "/");
    }
    // Installs `items` with a packaged list naming exactly their files and sizes.
    void installListed(const std::vector<ZipItem>& items) {
        prepare(listOf(items));
        install(makeZip(items));
    }
    static std::string listOf(const std::vector<ZipItem>& items) {
        // Made as an array from the start, because a default json value with nothing pushed would
        // be written as null. Without items the result is {"data":[]}, a list that names nothing,
        // which is not the same as having no list.
        nlohmann::json data = nlohmann::json::array();
        // Names ending in a slash are folder entries. They give no file, so the list leaves them
        // out.
        for (const ZipItem& item : items)
            if (!item.name.ends_with('/'))
                data.push_back({{"name", item.name}, {"size", item.data.size()}});
        return nlohmann::json{{"data", data}}.dump();
    }
    std::vector<std::pair<std::string, std::int64_t>> written() {
        std::vector<std::pair<std::string, std::int64_t>> list;
        for (const auto& entry : ctrl->MyFileList.value().data.value())
            list.emplace_back(entry.name.value_or("<none>"), entry.size);
        return list;
    }
    using Written = std::vector<std::pair<std::string, std::int64_t>>;
};

TEST_F(Install, WritesEveryFileEntryAndListsItInArchiveOrder) {
    installListed({{"B1.xml", "<dataset/>"},
                   {"P0001v1.mp4", patterned(70000), ZIP_CM_STORE},
                   {"P0002r1.mp3", patterned(5000, 3)},
                   {"empty.dat", ""}});
    // The order is that of the archive, and an entry of 0 bytes counts as a file like the others.
    EXPECT_EQ(
        written(),
        (Written{{"B1.xml", 10}, {"P0001v1.mp4", 70000}, {"P0002r1.mp3", 5000}, {"empty.dat", 0}}));
    EXPECT_EQ(readFileText(packageDir("B1") / "P0002r1.mp3"), patterned(5000, 3));
    EXPECT_EQ(panels(), "Finish");
    EXPECT_EQ(status(), "Installing ...");
    EXPECT_FALSE(ctrl->DownLoadingStop->interactable);
}

TEST_F(Install, OverAnExistingPackageReplacesFilesOfTheSameNameAndKeepsTheRest) {
    // Longer than the new content on purpose: 9000 bytes are replaced by 3, and none of the old
    // tail may stay behind.
    writeBytes(packageDir("B1") / "a.mp4", patterned(9000));
    writeBytes(packageDir("B1") / "old.mp4", "kept");
    installListed({{"a.mp4", "new"}});
    EXPECT_EQ(readFileText(packageDir("B1") / "a.mp4"), "new");
    // old.mp4 is not in the packaged list, and the install still finishes: the check looks for
    // listed files and does not mind others.
    EXPECT_EQ(readFileText(packageDir("B1") / "old.mp4"), "kept");
    EXPECT_EQ(written(), (Written{{"a.mp4", 3}}));
    EXPECT_EQ(panels(), "Finish");
}

TEST_F(Install, AnArchiveWithoutFileEntriesWritesNothingAndCountsAsInstalled) {
    // Both entries are folders, so the packaged list is empty as well. An empty list is met by an
    // absent folder, hence Finish with nothing on disk.
    installListed({{"media/", ""}, {"media/more/", ""}});
    EXPECT_FALSE(fs::exists(packageDir("B1")));
    EXPECT_EQ(written(), Written{});
    EXPECT_EQ(panels(), "Finish");
}

TEST_F(Install, RefusedNamesEndTheInstallWithNothingWrittenOutside) {
    const fs::path outside = root.path / "outside.txt";
    // Climbs of different depth, one hidden behind a folder, one with backslashes, and an absolute
    // path.
    const std::string names[] = {
        "../outside.txt",      "../../outside.txt", "x/../../../outside.txt",
        "..\\..\\outside.txt", outside.string(),
    };
    prepare(R"({"data":[{"name":"good.txt","size":4}]})");
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        fs::remove_all(packageDir("B1"));
        // The refused name stands between two good ones. Checking names only as their turn came
        // would already have written good.txt.
        install(makeZip({{"good.txt", "good"}, {name, "evil"}, {"after.txt", "after"}}));
        // Only the absolute path starts with a slash; the other names are refused for their ".."
        // segment, backslashes included.
        EXPECT_EQ(status(), "Error: refused entry name \"" + name + "\": " +
                                (name.starts_with('/') ? "an absolute path" : "a \"..\" segment"));
        // Lists the whole test root and not just the package folder, so a file that landed
        // elsewhere below it would show too.
        EXPECT_EQ(filesBelow(root.path),
                  (std::vector<std::string>{"assets/B1.txt", "data/preferences.json"}))
            << "refused before anything is written";
        EXPECT_EQ(written(), Written{});
        EXPECT_EQ(panels(), "Check+Error");
        EXPECT_EQ(text("Dialog/Error/Info"), kDamaged);
    }
}

TEST_F(Install, PublishedZipSlipArchivesStayInsideThePackageFolder) {
    // The file may be there from something else on this machine, so its absence is checked below
    // only if it was absent before.
    const bool tmpEvilBefore = fs::exists("/tmp/evil.txt");
    prepare(R"({"data":[{"name":"good.txt","size":19}]})");
    for (const char* archive : {"zip-slip.zip", "zip-slip-win.zip"}) {
        SCOPED_TRACE(archive);
        fs::remove_all(packageDir("B1"));
        const std::string bytes =
            readFileText(fs::path(BRISKLET_FIXTURES_DIR) / "zip-slip" / archive);
        // Empty data would be reported as no archive at all, which says nothing about names, so
        // the test ends here if the fixture cannot be read.
        ASSERT_FALSE(bytes.empty());
        install(toBytes(bytes));
        EXPECT_TRUE(status().starts_with("Error: refused entry name \"..")) << status();
        EXPECT_NE(status().find("evil.txt"), std::string::npos) << status();
        EXPECT_EQ(filesBelow(root.path),
                  (std::vector<std::string>{"assets/B1.txt", "data/preferences.json"}));
        if (!tmpEvilBefore) {
            EXPECT_FALSE(fs::exists("/tmp/evil.txt"));
        }
    }
}

// A package is flat, and each name stands for one file: an entry with a folder part, or a
// second entry of a name (same length, other bytes, so the check after writing would not see
// it), refuses the archive before anything is written.
TEST_F(Install, FolderPartsAndRepeatedNamesAreRefusedBeforeAnythingIsWritten) {
    struct Case {
        const char* what;
        Bytes zip;
        std::string status;
    };
    // For the repeated name the archive is made with SAME.txt and then patched. Both spellings
    // have the same length, so no offset in the archive moves, and a zip checksum covers the data
    // and not the name, so the archive still reads well.
    const Case cases[] = {
        {"a folder part",
         makeZip({{"first.txt", "1"}, {"sub/second.txt", "2"}, {"third.txt", "3"}}),
         "Error: refused entry name \"sub/second.txt\": not a plain file name (a package has "
         "no folders)"},
        {"a name twice",
         patchBytes(makeZip({{"first.txt", "1"}, {"same.txt", "right"}, {"SAME.txt", "wrong"}}),
                    "SAME.txt", "same.txt"),
         "Error: refused entry name \"same.txt\": a second entry of that name"},
    };
    // Gives same.txt 5 bytes, the length of both "right" and "wrong".
    prepare(R"({"data":[{"name":"first.txt","size":1},{"name":"same.txt","size":5}]})");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        install(c.zip);
        EXPECT_EQ(status(), c.status);
        EXPECT_FALSE(fs::exists(packageDir("B1")));
        EXPECT_EQ(written(), Written{});
        EXPECT_EQ(panels(), "Check+Error");
        EXPECT_EQ(text("Dialog/Error/Info"), kDamaged);
    }
}

TEST_F(Install, DataThatIsNoArchiveOrIsDamagedEndsWithTheReadersMessage) {
    struct Case {
        const char* what;
        Bytes data;
        const char* message;
    };
    // b.bin is stored, so its text stands in the archive as it is and can be patched. Changing
    // "payload" to capitals keeps the length and breaks only the checksum.
    const Bytes good = makeZip({{"a.txt", "fine"}, {"b.bin", "payload-to-damage", ZIP_CM_STORE}});
    // The half archive has lost the directory at its end. Its message is left open apart from the
    // prefix, as the reader words it.
    const Case cases[] = {
        {"no data", {}, "Error: Not a zip archive"},
        {"text", toBytes("this is not an archive at all"), "Error: Not a zip archive"},
        {"cut short", Bytes(good.begin(), good.begin() + good.size() / 2), "Error: "},
        {"damaged data", patchBytes(good, "payload", "PAYLOAD"), "Error: b.bin: CRC error"},
    };
    prepare(R"({"data":[{"name":"a.txt","size":4},{"name":"b.bin","size":17}]})");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        install(c.data);
        EXPECT_TRUE(status().starts_with(c.message)) << status();
        // In the damaged case a.txt comes first and is sound, so it is written before b.bin fails
        // and has to be removed again.
        EXPECT_FALSE(fs::exists(packageDir("B1"))) << "nothing written stays, a.txt neither";
        EXPECT_EQ(panels(), "Check+Error");
        EXPECT_EQ(text("Dialog/Error/Info"), kDamaged);
    }
}

// The learner sees why, with the error panel's Retry, as after a failed download; the status
// line keeps the details.
TEST_F(Install, AFileThatCannotBeWrittenShowsTheErrorPanelAndTakesBackWhatWasWritten) {
    // A folder stands where the file should go, so creating blocked.mp4 fails after ok.txt has
    // been written.
    fs::create_directories(packageDir("B1") / "blocked.mp4");
    writeBytes(packageDir("B1") / "other.txt", "kept");
    installListed({{"ok.txt", "ok"}, {"blocked.mp4", "data"}});
    EXPECT_TRUE(status().starts_with("Error: cannot create file ")) << status();
    EXPECT_EQ(panels(), "Check+Error");
    EXPECT_EQ(text("Dialog/Error/Info"),
              "File size : 35.5MB\r\nInstall error\r\nThe book cannot be saved on this device.");
    EXPECT_EQ(written(), Written{});
    EXPECT_EQ(filesBelow(packageDir("B1")), std::vector<std::string>{"other.txt"})
        << "ok.txt is taken back; what the install did not write stays";

    // Unlike the failed install, which removes only its own files, closing the error clears the
    // package's files, other.txt among them, before the new download starts.
    ctrl->RetryDownload();
    EXPECT_EQ(filesBelow(packageDir("B1")), std::vector<std::string>{})
        << "closing the error removes the package's files";
    EXPECT_EQ(panels(), "Downloading");
    EXPECT_TRUE(ctrl->DownLoadingStop->interactable);
}

// These archives pass while they are written, because listed sizes are upper bounds there: 3 bytes
// fit an entry listed with 5. Only the comparison of the finished folder with the list finds the
// fault.
TEST_F(Install, TheFolderIsCheckedAgainstThePackagedListAfterWriting) {
    struct Case {
        const char* what;
        const char* list;
        std::vector<ZipItem> items;
    };
    const Case cases[] = {
        {"a listed file is missing",
         R"({"data":[{"name":"a.mp4","size":3},{"name":"b.xml","size":4}]})",
         {{"a.mp4", "abc"}}},
        {"a listed file is shorter", R"({"data":[{"name":"a.mp4","size":5}]})", {{"a.mp4", "abc"}}},
        {"an entry without a name", R"({"data":[{"size":0}]})", {{"a.mp4", "abc"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(packageDir("B1"));
        prepare(c.list);
        install(makeZip(c.items));
        EXPECT_EQ(panels(), "Check+Error");
        // No reason line follows here, unlike the failures while reading or writing.
        EXPECT_EQ(text("Dialog/Error/Info"), "File size : 35.5MB\r\nInstall error");
        // True means that the folder does not match the packaged list, so the book still has to be
        // downloaded.
        EXPECT_TRUE(ctrl->CheckLesson());
    }
}

// The uncompressed size an archive's headers declare for its only entry becomes `size`, while
// its data stays as it is.
Bytes declareSize(Bytes zip, std::uint32_t size) {
    // Looks for the signature at every byte, as headers are not aligned, and overwrites the size
    // that lies `offset` bytes after it. memcpy avoids unaligned access. The numbers are taken in
    // the machine's byte order, which agrees with the zip format on little-endian machines. Each
    // header found is patched, hence the need for a single entry.
    const auto patch = [&](std::uint32_t signature, std::size_t offset) {
        for (std::size_t i = 0; i + 4 <= zip.size(); ++i) {
            std::uint32_t found = 0;
            std::memcpy(&found, &zip[i], 4);
            if (found == signature) std::memcpy(&zip[i + offset], &size, 4);
        }
    };
    // Both copies of the size are changed, so that the two headers agree on the false value.
    patch(0x04034b50, 22);  // local header
    patch(0x02014b50, 24);  // central directory
    return zip;
}

TEST_F(Install, WhatIsWrittenIsBoundedByThePackagedList) {
    // 100 << 20 is 104857600 bytes of zeros. Packed into less than 200000 bytes, that is a ratio
    // above 524.
    const std::string zeros(100 << 20, '\0');
    const Bytes bomb = makeZip({{"bomb.bin", zeros}});
    ASSERT_LT(bomb.size(), 200000u) << "a ratio of more than 500";
    std::vector<ZipItem> emptyEntries;
    // With <= the loop makes one entry more than the most allowed: 1001 for a limit of 1000.
    for (int i = 0; i <= InstallBudget::kMaxUnlistedEntries; ++i)
        emptyEntries.push_back({"empty" + std::to_string(i) + ".dat", ""});
    struct Case {
        const char* what;
        const char* list;
        Bytes zip;
        // Only the start of the status is compared, because some messages go on with details that
        // vary, such as the free space of the machine.
        std::string status;
        std::string_view reason = kDamaged;
    };
    // A listed entry may grow to its listed size, while unlisted ones share one margin of 65536
    // bytes: after one.bin with 40000, two.bin is left 65536 - 40000 = 25536. The bomb with false
    // headers names no limit, since either the reader or the budget may stop it. The last case
    // fails on the sum of the list alone, although its archive holds 3 bytes.
    const Case cases[] = {
        {"a listed entry larger than listed",
         R"({"data":[{"name":"ok.txt","size":2},{"name":"a.mp4","size":3}]})",
         makeZip({{"ok.txt", "ok"}, {"a.mp4", "abcd"}}),
         "Error: a.mp4: larger than the file list allows (3 bytes)"},
        {"a ratio bomb", R"({"data":[{"name":"bomb.bin","size":1000}]})", bomb,
         "Error: bomb.bin: larger than the file list allows (1000 bytes)"},
        {"a ratio bomb whose headers claim a small size",
         R"({"data":[{"name":"bomb.bin","size":1000}]})", declareSize(bomb, 1000),
         "Error: bomb.bin: "},
        {"an unlisted entry past the margin", R"({"data":[{"name":"a.mp4","size":3}]})",
         makeZip({{"a.mp4", "abc"}, {"extra.bin", patterned(InstallBudget::kMarginBytes + 1)}}),
         "Error: extra.bin: larger than the file list allows (65536 bytes)"},
        {"unlisted entries that together pass the margin",
         R"({"data":[{"name":"a.mp4","size":3}]})",
         makeZip({{"a.mp4", "abc"}, {"one.bin", patterned(40000)}, {"two.bin", patterned(40000)}}),
         "Error: two.bin: larger than the file list allows (25536 bytes)"},
        {"more empty unlisted entries than the most", R"({"data":[{"name":"a.mp4","size":3}]})",
         makeZip(emptyEntries), "Error: more than 1000 entries that the file list does not name"},
        {"a list larger than the free space",
         R"({"data":[{"name":"a.mp4","size":1000000000000000000}]})", makeZip({{"a.mp4", "abc"}}),
         "Error: not enough free space: the package needs 1000000000000000000 bytes, ",
         "File size : 35.5MB\r\nInstall error\r\nNot enough free space for this book."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prepare(c.list);
        install(c.zip);
        EXPECT_TRUE(status().starts_with(c.status)) << status();
        // Holds also for the first case, where ok.txt was within its size and had been written
        // before a.mp4 went over.
        EXPECT_FALSE(fs::exists(packageDir("B1"))) << "nothing stays";
        EXPECT_EQ(panels(), "Check+Error");
        EXPECT_EQ(text("Dialog/Error/Info"), c.reason);
    }
}

// The other side of the limit: 1000 unlisted entries are still accepted. a.mp4 makes 1001 entries
// in all but is listed and so does not count.
TEST_F(Install, AsManyUnlistedEntriesAsTheMostAreWritten) {
    std::vector<ZipItem> items;
    for (int i = 0; i < InstallBudget::kMaxUnlistedEntries; ++i)
        items.push_back({"empty" + std::to_string(i) + ".dat", ""});
    items.push_back({"a.mp4", "abc"});
    prepare(R"({"data":[{"name":"a.mp4","size":3}]})");
    install(makeZip(items));
    EXPECT_EQ(panels(), "Finish");
    EXPECT_EQ(filesBelow(packageDir("B1")).size(), items.size());
}

// Whatever stops an install after it wrote the listed files, the folder does not pass the
// installed check afterwards: the dialog opened again offers the download.
TEST_F(Install, AFailureAfterTheListedFilesLeavesNothingThatCountsAsInstalled) {
    const std::vector<ZipItem> listed = {{"B1.xml", "<dataset/>"},
                                         {"P0001v1.mp4", patterned(3000)}};
    // The extra entry goes last, so that where the failure comes from data and not from a name,
    // the listed files are already written in full.
    const auto with = [&](const std::vector<ZipItem>& extra) {
        std::vector<ZipItem> items = listed;
        items.insert(items.end(), extra.begin(), extra.end());
        return makeZip(items);
    };
    // The two bad names are refused before writing starts, the other two cases fail after it.
    // 70000 bytes are more than the margin of 65536.
    const std::pair<const char*, Bytes> cases[] = {
        {"a refused name", with({{"../evil.txt", "x"}})},
        {"an absolute name", with({{"/tmp/brisklet-evil.txt", "x"}})},
        {"damaged data",
         patchBytes(with({{"late.bin", "payload-to-damage", ZIP_CM_STORE}}), "payload", "PAYLOAD")},
        {"more unlisted bytes than the margin", with({{"extra.bin", patterned(70000)}})},
    };
    for (const auto& [what, zip] : cases) {
        SCOPED_TRACE(what);
        // Matches the listed files exactly, so if they stayed on disk the folder would pass the
        // check and count as installed.
        prepare(R"({"data":[{"name":"B1.xml","size":10},{"name":"P0001v1.mp4","size":3000}]})");
        install(zip);
        EXPECT_TRUE(status().starts_with("Error: ")) << status();
        EXPECT_FALSE(fs::exists(packageDir("B1")));
        // Selecting the book again makes the dialog judge the folder once more, as when it is
        // opened later.
        select(0);
        EXPECT_EQ(panels(), "Check+Error") << "not installed";
        EXPECT_TRUE(ctrl->CheckLesson());
        // The error panel outlasts the selection, so it is closed here before the next case.
        ctrl->CloseError();
    }
}

TEST_F(Install, WithoutAPackagedListNothingIsWritten) {
    // One text cannot be parsed and the other has no "data". Both count as no list, and without
    // one there is neither a bound nor a check, so the install stops before writing. An empty
    // "data" array, by contrast, is a valid list.
    for (const char* list : {"not json", R"({"other":1})"}) {
        SCOPED_TRACE(list);
        prepare(list);
        install(makeZip({{"a.mp4", "abc"}}));
        EXPECT_EQ(status(), "Error: no file list to check the package against");
        EXPECT_FALSE(fs::exists(packageDir("B1")));
    }
}

}  // namespace
}  // namespace brisklet::test
