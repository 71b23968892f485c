// The install of a received archive into its package folder: what is written, what is refused,
// the written file list and the check after writing, and each failure's status and panels.

#include "PackageDialog.h"

namespace brisklet::test {
namespace {

class Install : public PackageDialogTest {
protected:
    void SetUp() override {
        start();
        writeFileList("B1", R"({"data":[{"name":"never.mp4","size":1}]})");
        run->frames(1);
        select(0);
        ctrl->UnZipFile();  // the progress panel, as when a download completes
        run->frames(1);
    }
    void TearDown() override { run.reset(); }

    void install(const Bytes& zip) {
        ctrl->ExtractZipFile(zip, (dataRoot() / "B1").string() + "/");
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
    install(makeZip({{"B1.xml", "<dataset/>"},
                     {"P0001v1.mp4", patterned(70000), ZIP_CM_STORE},
                     {"P0002r1.mp3", patterned(5000, 3)},
                     {"empty.dat", ""}}));
    EXPECT_EQ(
        written(),
        (Written{{"B1.xml", 10}, {"P0001v1.mp4", 70000}, {"P0002r1.mp3", 5000}, {"empty.dat", 0}}));
    EXPECT_EQ(readFileText(packageDir("B1") / "P0002r1.mp3"), patterned(5000, 3));
    EXPECT_EQ(panels(), "Finish");
    EXPECT_EQ(status(), "Installing ...");
    EXPECT_FALSE(ctrl->DownLoadingStop->interactable);
}

TEST_F(Install, OverAnExistingPackageReplacesFilesOfTheSameNameAndKeepsTheRest) {
    writeBytes(packageDir("B1") / "a.mp4", patterned(9000));
    writeBytes(packageDir("B1") / "old.mp4", "kept");
    install(makeZip({{"a.mp4", "new"}}));
    EXPECT_EQ(readFileText(packageDir("B1") / "a.mp4"), "new");
    EXPECT_EQ(readFileText(packageDir("B1") / "old.mp4"), "kept");
    EXPECT_EQ(written(), (Written{{"a.mp4", 3}}));
    EXPECT_EQ(panels(), "Finish");
}

TEST_F(Install, AnArchiveWithoutFileEntriesWritesNothingAndCountsAsInstalled) {
    install(makeZip({{"media/", ""}, {"media/more/", ""}}));
    EXPECT_FALSE(fs::exists(packageDir("B1")));
    EXPECT_EQ(written(), Written{});
    EXPECT_EQ(panels(), "Finish");
}

TEST_F(Install, RefusedNamesEndTheInstallWithNothingWrittenOutside) {
    const fs::path outside = root.path / "outside.txt";
    const std::string names[] = {
        "../outside.txt",      "../../outside.txt", "x/../../../outside.txt",
        "..\\..\\outside.txt", outside.string(),
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        fs::remove_all(packageDir("B1"));
        install(makeZip({{"good.txt", "good"}, {name, "evil"}, {"after.txt", "after"}}));
        EXPECT_EQ(status(), "Error: refused entry name \"" + name + "\": " +
                                (name.starts_with('/') ? "an absolute path" : "a \"..\" segment"));
        EXPECT_EQ(filesBelow(root.path),
                  (std::vector<std::string>{"assets/B1.txt", "data/B1/good.txt",
                                            "data/preferences.json"}));
        EXPECT_EQ(written(), (Written{{"good.txt", 4}}));
        EXPECT_EQ(panels(), "Downloading") << "the progress panel stays";
        EXPECT_FALSE(ctrl->DownLoadingStop->interactable);
    }
}

TEST_F(Install, PublishedZipSlipArchivesStayInsideThePackageFolder) {
    const bool tmpEvilBefore = fs::exists("/tmp/evil.txt");
    for (const char* archive : {"zip-slip.zip", "zip-slip-win.zip"}) {
        SCOPED_TRACE(archive);
        fs::remove_all(packageDir("B1"));
        const std::string bytes =
            readFileText(fs::path(BRISKLET_FIXTURES_DIR) / "zip-slip" / archive);
        ASSERT_FALSE(bytes.empty());
        install(toBytes(bytes));
        EXPECT_TRUE(status().starts_with("Error: refused entry name \"..")) << status();
        EXPECT_NE(status().find("evil.txt"), std::string::npos) << status();
        EXPECT_EQ(filesBelow(root.path),
                  (std::vector<std::string>{"assets/B1.txt", "data/B1/good.txt",
                                            "data/preferences.json"}));
        if (!tmpEvilBefore) {
            EXPECT_FALSE(fs::exists("/tmp/evil.txt"));
        }
    }
}

TEST_F(Install, AFolderPartFailsOnTheMissingFolderAfterTheEntriesBeforeIt) {
    install(makeZip({{"first.txt", "1"}, {"sub/second.txt", "2"}, {"third.txt", "3"}}));
    EXPECT_TRUE(status().starts_with("Error: cannot create file " +
                                     (packageDir("B1") / "sub/second.txt").string()))
        << status();
    EXPECT_EQ(filesBelow(packageDir("B1")), std::vector<std::string>{"first.txt"});
    EXPECT_EQ(panels(), "Downloading");
}

TEST_F(Install, DuplicateNamesFailTheCheckAfterWriting) {
    Bytes zip = makeZip({{"same.txt", "longer text"}, {"SAME.txt", "short"}});
    install(patchBytes(zip, "SAME.txt", "same.txt"));
    EXPECT_EQ(written(), (Written{{"same.txt", 11}, {"same.txt", 5}}));
    EXPECT_EQ(panels(), "Check+Error");
    EXPECT_EQ(text("Dialog/Error/Info"), "File size : 35.5MB\r\nInstall error");
    EXPECT_EQ(status(), "Installing ...");

    ctrl->CloseError();
    EXPECT_FALSE(fs::exists(packageDir("B1"))) << "closing the error removes what was written";
    EXPECT_EQ(panels(), "Check");
}

TEST_F(Install, DataThatIsNoArchiveOrIsDamagedEndsWithTheReadersMessage) {
    struct Case {
        const char* what;
        Bytes data;
        const char* message;
        std::vector<std::string> left;
    };
    const Bytes good = makeZip({{"a.txt", "fine"}, {"b.bin", "payload-to-damage", ZIP_CM_STORE}});
    const Case cases[] = {
        {"no data", {}, "Error: Not a zip archive", {}},
        {"text", toBytes("this is not an archive at all"), "Error: Not a zip archive", {}},
        {"cut short", Bytes(good.begin(), good.begin() + good.size() / 2), "Error: ", {}},
        {"damaged data",
         patchBytes(good, "payload", "PAYLOAD"),
         "Error: b.bin: CRC error",
         {"a.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(packageDir("B1"));
        install(c.data);
        EXPECT_TRUE(status().starts_with(c.message)) << status();
        EXPECT_EQ(filesBelow(packageDir("B1")), c.left) << "a damaged file is not left behind";
        EXPECT_EQ(panels(), "Downloading");
    }
}

TEST_F(Install, AFileThatCannotBeWrittenEndsTheInstall) {
    fs::create_directories(packageDir("B1") / "blocked.mp4");
    install(makeZip({{"ok.txt", "ok"}, {"blocked.mp4", "data"}}));
    EXPECT_TRUE(status().starts_with("Error: cannot create file ")) << status();
    EXPECT_EQ(written(), (Written{{"ok.txt", 2}}));
}

}  // namespace
}  // namespace brisklet::test
