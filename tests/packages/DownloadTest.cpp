// Downloads from the demo content server on 127.0.0.1: the progress panel frame by frame, the
// size comparison, the stop button, and what each failure shows and why.

#include "PackageDialog.h"
#include "SilentServer.h"
#include "shell/RecordingServer.h"

namespace brisklet::test {
namespace {

// Runs the package dialog against a real local server. SetUp() lays out the archive, the catalogue
// size and the packaged file list; startWithServer() then opens the scene on the first book. A
// test sets the server's faults, calls UnZipFile() as the download button would, and lets frames
// run until the controller has no routine left.
class Download : public PackageDialogTest {
protected:
    // The video is stored uncompressed, so the transfer is a little over 300000 bytes: about 15 s
    // at 20000 bytes a second, and 0.3 s at 1000000. The slowed tests depend on that to act in
    // mid-transfer.
    Bytes zip =
        makeZip({{"B1.xml", "<dataset/>"}, {"P0001v1.mp4", patterned(300000), ZIP_CM_STORE}});
    std::unique_ptr<ContentServer> server;

    void SetUp() override {
        writeBytes(root.path / "global" / "book1.zip",
                   {reinterpret_cast<const char*>(zip.data()), zip.size()});
        // The same name with other bytes, so a download from the wrong server shows up as a wrong
        // size.
        writeBytes(root.path / "china" / "book1.zip", "not the global one");
        server = std::make_unique<ContentServer>(root.path / "global", root.path / "china");
        // The received size is compared with this one to the byte, so it is taken from the archive
        // just made and not written as a number.
        catalogue[0].zipSize = static_cast<std::int64_t>(zip.size());
        writeFileList(
            "B1", R"({"data":[{"name":"B1.xml","size":10},{"name":"P0001v1.mp4","size":300000}]})");
    }

    void TearDown() override { run.reset(); }  // closes its connections before the server stops

    void startWithServer() {
        start([this](Config& config) {
            config.globalServer = server->globalServer();
            config.chinaServer = server->chinaServer();
            // Keeps the case of a server that accepts and sends nothing short: the fetch gives up
            // after half a second of silence.
            config.fetch.stallTimeout = std::chrono::milliseconds(500);
        });
        run->frames(1);
        select(0);
        ASSERT_EQ(panels(), "Check");
    }

    bool downloading() { return ctrl->routineCount() > 0; }
    // A failed ASSERT in a helper leaves only the helper, so after a timeout the test itself goes
    // on to its own checks.
    void waitForDownload() {
        ASSERT_TRUE(run->runUntil([&] { return !downloading(); }));
    }
};

TEST_F(Download, ExactlyTheExpectedSizeInstallsAndShowsTheFinishPanel) {
    startWithServer();
    ctrl->UnZipFile();
    EXPECT_EQ(panels(), "Downloading");
    EXPECT_EQ(status(), "000%") << "the first pass replaces \"Preparing ...\" at once";
    EXPECT_TRUE(ctrl->DownLoadingStop->interactable);
    waitForDownload();
    EXPECT_EQ(panels(), "Finish");
    EXPECT_EQ(status(), "Installing ...");
    EXPECT_FALSE(ctrl->DownLoadingStop->interactable);
    EXPECT_EQ(filesBelow(dataRoot() / "B1"), (std::vector<std::string>{"B1.xml", "P0001v1.mp4"}));
    EXPECT_EQ(readFileText(packageDir("B1") / "P0001v1.mp4"), patterned(300000));
    // Stops the test here if there is no list, before the next line reads through it.
    ASSERT_TRUE(ctrl->MyFileList && ctrl->MyFileList->data);
    EXPECT_EQ(ctrl->MyFileList->data->at(1).size, 300000);

    // Selecting the book again judges the files on disk afresh, so Finish here does not come from
    // the download just ended.
    select(0);  // the packaged file list agrees
    EXPECT_EQ(panels(), "Finish");
}

// The three reasons split by how far the request got: a complete answer of another size, no
// complete answer at all, and an answer with an error status.
constexpr const char* kWrongSize = "The file received is not the size it should be.";
constexpr const char* kNoConnection = "No connection to the content server.";
constexpr const char* kServerError = "The content server could not send the book.";

TEST_F(Download, AnyOtherSizeOrAFailedRequestIsADownloadErrorThatSaysWhy) {
    SilentServer silent;
    // An error status whose body is the package itself, to the byte: still no package.
    RecordingServer failing;
    failing.reply("/arapp/book1.zip",
                  {500, std::string(zip.begin(), zip.end()), "application/zip"});
    struct Case {
        const char* what;
        // Added to the archive's real size to give the catalogue's size, so 1 and -1 are the
        // nearest misses on either side.
        std::int64_t expectedOffset;
        std::string faults;
        const char* reason;
        std::string globalServer = {};  // the demo server's unless given
        bool chinaServer = false;
    };
    const Case cases[] = {
        {"one byte more expected", 1, "{}", kWrongSize},
        {"one byte less expected", -1, "{}", kWrongSize},
        {"short body", 0, R"({"lengthOffset": -1})", kWrongSize},
        {"dropped half-way, every time", 0, R"({"dropHalfway": true})", kNoConnection},
        {"not found", 0, R"({"notFound": true})", kServerError},
        {"another file on the China server", 0, "{}", kWrongSize, {}, true},
        {"nothing listens", 0, "{}", kNoConnection, "http://127.0.0.1:9/arapp/"},
        {"accepts and sends nothing", 0, "{}", kNoConnection, silent.base() + "/arapp/"},
        {"the package's bytes with an error status", 0, "{}", kServerError,
         failing.base() + "/arapp/"},
    };
    startWithServer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server->setFaults(c.faults);
        // Size, server and faults are set anew for each case, so none carries over from the case
        // before.
        ctrl->Catalogue[0].zipSize = static_cast<std::int64_t>(zip.size()) + c.expectedOffset;
        ctrl->GlobelServer = c.globalServer.empty() ? server->globalServer() : c.globalServer;
        ctrl->SetServer(c.chinaServer ? "China" : "Globel");
        select(0);
        ctrl->UnZipFile();
        waitForDownload();
        EXPECT_EQ(panels(), "Check+Error");
        // The first line stays at 35.5MB although zipSize is near 300000 bytes and changes from
        // case to case, so the size shown is not worked out from zipSize.
        EXPECT_EQ(text("Dialog/Error/Info"),
                  std::string("File size : 35.5MB\r\nDownload error\r\n") + c.reason);
        EXPECT_FALSE(fs::exists(packageDir("B1")));
        // Closing the error leads back to Check, where the next case starts.
        ctrl->CloseError();
        EXPECT_EQ(panels(), "Check");
    }
}

TEST_F(Download, RetryAfterAnErrorDownloadsAgain) {
    server->setFaults(R"({"notFound": true})");
    startWithServer();
    ctrl->UnZipFile();
    waitForDownload();
    ASSERT_EQ(panels(), "Check+Error");
    server->setFaults("{}");
    // Goes straight back to Downloading, without a stop at the Check panel.
    ctrl->RetryDownload();
    EXPECT_EQ(panels(), "Downloading");
    waitForDownload();
    EXPECT_EQ(panels(), "Finish");
    EXPECT_EQ(readFileText(packageDir("B1") / "P0001v1.mp4"), patterned(300000));
}

TEST_F(Download, ABookThatDoesNotFitIsNotDownloaded) {
    // Replaces the list from SetUp(). The listed sizes add up to more than 10^18 bytes, which
    // still fits a signed 64-bit number but no disk, while the archive itself stays small.
    writeFileList("B1", R"({"data":[{"name":"B1.xml","size":10},)"
                        R"({"name":"P0001v1.mp4","size":1000000000000000000}]})");
    startWithServer();
    ctrl->UnZipFile();
    waitForDownload();
    EXPECT_EQ(panels(), "Check+Error");
    EXPECT_EQ(text("Dialog/Error/Info"),
              "File size : 35.5MB\r\nDownload error\r\nNot enough free space for this book.");
    EXPECT_TRUE(run->logged("bytes needed"));
}

TEST_F(Download, AnEmptyServerLinkFailsWithADownloadError) {
    // A server name that is neither of the two known ones leaves ServerLink empty. It has to be in
    // the preferences before the scene starts.
    writeBytes(dataRoot() / "preferences.json", R"({"ZipServer":"Nowhere"})");
    startWithServer();
    ASSERT_FALSE(ctrl->ServerLink);
    ctrl->UnZipFile();
    waitForDownload();
    EXPECT_EQ(panels(), "Check+Error");
    EXPECT_EQ(text("Dialog/Error/Info"),
              std::string("File size : 35.5MB\r\nDownload error\r\n") + kNoConnection);
    EXPECT_TRUE(run->logged("book1.zip"));
    EXPECT_FALSE(fs::exists(packageDir("B1")));
}

TEST_F(Download, StopHidesTheProgressPanelAtTheNextFrameAndADownloadAgainStartsAfresh) {
    server->setFaults(R"({"slowBytesPerSecond": 20000})");
    startWithServer();
    ctrl->UnZipFile();
    // One percent is about 3000 bytes, so at 20000 bytes a second the first step comes after some
    // 0.15 s, with nearly all of the transfer still ahead.
    ASSERT_TRUE(run->runUntil([&] { return status() != "000%"; }, 600)) << "some bytes arrive";
    EXPECT_GT(ctrl->DownLoadBar->fillAmount, 0.0f);
    EXPECT_LT(ctrl->DownLoadBar->fillAmount, 1.0f);
    object("Dialog/Downloading/Stop").getComponent<Button>()->tap();
    EXPECT_EQ(panels(), "Downloading");
    // The tap only leaves a request; the download routine acts on it when it next runs, hides the
    // panel and ends.
    run->frames(1);
    EXPECT_EQ(panels(), "");
    EXPECT_FALSE(downloading());
    // The fetch service drops the cancelled transfer one frame later than the routine ends.
    run->frames(1);
    EXPECT_EQ(engine().require<FetchService>().activeCount(), 0u) << "the transfer is cancelled";
    EXPECT_FALSE(fs::exists(packageDir("B1")));

    server->setFaults("{}");
    select(0);
    ctrl->UnZipFile();
    // UnZipFile() has to clear the flag of the earlier stop, or the new download would end at its
    // first look at it.
    EXPECT_FALSE(ctrl->StopDownload);
    waitForDownload();
    EXPECT_EQ(panels(), "Finish");
}

TEST_F(Download, SelectingAnotherPackageMeanwhileDropsTheDownload) {
    // Slow enough for the selection to change in mid-transfer, yet fast enough to finish soon if
    // it were not dropped.
    server->setFaults(R"({"slowBytesPerSecond": 1000000})");
    startWithServer();
    ctrl->UnZipFile();
    run->frames(1);
    select(1);
    waitForDownload();
    EXPECT_EQ(panels(), "Check");
    EXPECT_FALSE(fs::exists(packageDir("B1")));
    // The selection now points at the second package, so the first one's bytes must not land in
    // that folder either.
    EXPECT_FALSE(fs::exists(packageDir("B2")));
    EXPECT_TRUE(run->logged("another package was selected"));
}

TEST_F(Download, LeavingTheSceneEndsTheDownload) {
    server->setFaults(R"({"slowBytesPerSecond": 20000})");
    startWithServer();
    ctrl->UnZipFile();
    run->frames(2);
    // The routine goes with its scene, and the transfer it started must not live on in the fetch
    // service, which outlasts the scene.
    restartScene();
    run->frames(2);
    EXPECT_EQ(engine().require<FetchService>().activeCount(), 0u);
    EXPECT_FALSE(fs::exists(packageDir("B1")));
}

}  // namespace
}  // namespace brisklet::test
