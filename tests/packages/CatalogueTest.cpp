// Selecting a package: the dialog's texts and panels, the file list read from the packaged
// assets, the installed check against the package folder, opening the package's scene.

#include "PackageDialog.h"
#include "app/AppState.h"

namespace brisklet::test {
namespace {

using Catalogue = PackageDialogTest;

TEST_F(Catalogue, SelectingAPackageFillsTheDialogAndShowsTheCheckPanel) {
    start();
    // The list is written after the scene has started but before the selection, which is when it
    // is read.
    writeFileList("B2", R"({"data":[{"name":"a.mp4","size":3}]})");
    run->frames(1);
    object("Dialog/Error").show();  // an earlier error stays as it was
    ctrl->SetLesson(1);
    EXPECT_EQ(ctrl->NowNum, 1);
    EXPECT_TRUE(shown("Dialog"));
    EXPECT_EQ(panels(), "Check+Error");
    EXPECT_EQ(text("Dialog/Check/Title"), "Book Two");
    // Nothing has been read yet at this point, so the dialog starts from the state of a package
    // that is not installed. The texts of the Finish and Error panels are filled in the same call
    // although Finish is hidden.
    EXPECT_EQ(text("Dialog/Check/Info"), "File size : 120MB\r\nNot downloaded");
    EXPECT_EQ(text("Dialog/Finish/Title"), "Book Two");
    EXPECT_EQ(text("Dialog/Finish/Info"), "File size : 120MB\r\nDownloading completed!");
    EXPECT_EQ(text("Dialog/Error/Title"), "Book Two");
    EXPECT_FALSE(ctrl->MyFileList) << "read only once the fetch completes";
    run->frames(2);
    // Two things can be absent: the list itself, when reading fails, and its data, when the key is
    // missing.
    ASSERT_TRUE(ctrl->MyFileList && ctrl->MyFileList->data);
    EXPECT_EQ(ctrl->MyFileList->data->at(0).name, "a.mp4");
    EXPECT_EQ(panels(), "Check+Error") << "a.mp4 is not on disk";

    ctrl->CloseSetLesson();
    EXPECT_FALSE(shown("Dialog"));
}

TEST_F(Catalogue, InstalledWhenEveryListedFileHasItsListedSize) {
    struct Case {
        const char* what;
        const char* list;
        std::vector<std::pair<std::string, std::size_t>> onDisk;
        bool installed;
    };
    // An empty data array has nothing to miss and counts as installed, while a missing data key
    // does not. Files that are not listed are ignored, and sizes must match exactly in both
    // directions. An entry without a name can never be matched, even with size 0.
    const Case cases[] = {
        {"empty data", R"({"data":[]})", {}, true},
        {"no data key", R"({"other":1})", {}, false},
        {"exact sizes",
         R"({"data":[{"name":"a.mp4","size":5},{"name":"b.xml","size":0}]})",
         {{"a.mp4", 5}, {"b.xml", 0}, {"extra.txt", 9}},
         true},
        {"one byte short",
         R"({"data":[{"name":"a.mp4","size":5},{"name":"b.xml","size":2}]})",
         {{"a.mp4", 5}, {"b.xml", 1}},
         false},
        {"one byte more", R"({"data":[{"name":"a.mp4","size":5}]})", {{"a.mp4", 6}}, false},
        {"missing file",
         R"({"data":[{"name":"a.mp4","size":5},{"name":"c.mp4","size":1}]})",
         {{"a.mp4", 5}},
         false},
        {"entry without a name", R"({"data":[{"size":0}]})", {}, false},
    };
    start();
    run->frames(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Files left from the previous case could satisfy this one, so the folder is cleared
        // first.
        fs::remove_all(packageDir("B1"));
        for (const auto& [name, size] : c.onDisk)
            writeBytes(packageDir("B1") / name, patterned(size));
        writeFileList("B1", c.list);
        select(0);
        // CheckLesson answers whether the package still has to be downloaded, so true means not
        // installed.
        EXPECT_EQ(ctrl->CheckLesson(), !c.installed);
        EXPECT_EQ(panels(), c.installed ? "Finish" : "Check");
    }
}

TEST_F(Catalogue, AFileListThatCannotBeReadLeavesTheCheckPanel) {
    start();
    run->frames(1);
    // The missing file has to come first, because the later rounds leave a B1.txt behind. The cast
    // gives the braces one element type, const char*. The last text is valid JSON but an array,
    // not an object.
    for (const char* list : {static_cast<const char*>(nullptr), "not json", "[1,2]"}) {
        SCOPED_TRACE(list ? list : "<missing>");
        if (list) writeFileList("B1", list);
        // Cleared so that the message found below belongs to this round.
        run->log.clear();
        select(0);
        EXPECT_EQ(panels(), "Check");
        EXPECT_FALSE(ctrl->MyFileList);
        EXPECT_TRUE(run->logged("Cannot read the file list " + (assetRoot() / "B1.txt").string()));
    }
}

TEST_F(Catalogue, ALaterSelectionWinsOverAnEarlierListStillBeingRead) {
    start();
    writeFileList("B1", R"({"data":[]})");
    writeFileList("B2", R"({"data":[{"name":"x","size":1}]})");
    run->frames(1);
    // No frame runs between the two selections, so the first list is still on its way when the
    // second is asked for.
    ctrl->SetLesson(0);
    ctrl->SetLesson(1);
    run->frames(2);
    ASSERT_TRUE(ctrl->MyFileList && ctrl->MyFileList->data);
    // The lists differ on purpose. The empty one of B1 would give size 0 and the Finish panel.
    EXPECT_EQ(ctrl->MyFileList->data->size(), 1u) << "the list of Book Two";
    EXPECT_EQ(panels(), "Check");
}

TEST_F(Catalogue, IndexesOutsideTheCatalogueAndFolderNamesThatClimbAreRefused) {
    // This entry lands at index 2, so 2 is a valid index that is refused only for its folder name,
    // while -1 and 3 miss the catalogue on either side.
    catalogue.push_back({"Bad", 1, "..", "bad", 0});
    start();
    run->frames(1);
    for (int index : {-1, 3, 2}) {
        SCOPED_TRACE(index);
        run->log.clear();
        ctrl->SetLesson(index);
        // The refused selection must leave the old number in place, as other calls go by it.
        EXPECT_EQ(ctrl->NowNum, 0);
        EXPECT_FALSE(shown("Dialog"));
        EXPECT_TRUE(run->logged("DownLoadCtrl.SetLesson: ")) << "index " << index;
    }
}

TEST_F(Catalogue, OpeningAPackageRecordsItsFolderAndLoadsItsScene) {
    start();
    std::string built;
    // The handler serves any scene whose name starts with this text and gets the full name. The
    // spelling has to match the one IntoLesson builds.
    engine().registerScenePrefix("AR_schoool_preview_",
                                 [&](Engine&, const std::string& name) { built = name; });
    run->frames(1);
    ctrl->SetLesson(1);
    ctrl->IntoLesson();
    EXPECT_TRUE(shown("Menu/NowLoading"));
    EXPECT_TRUE(shown("Hint"));
    // What is recorded is the folder, not the title, and the scene name ends with the same folder.
    EXPECT_EQ(engine().require<AppState>().alpha_menu.ARName, "B2");
    // The scene change waits for the next frame, which gives the loading panel checked above its
    // turn.
    run->frames(1);
    EXPECT_EQ(built, "AR_schoool_preview_B2");
    EXPECT_EQ(engine().sceneName(), "AR_schoool_preview_B2");
}

}  // namespace
}  // namespace brisklet::test
