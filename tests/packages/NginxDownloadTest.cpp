// A package from a standard web server: nginx serves the content folders as static files, a
// relay in front of it cuts the first connection half-way, and the download resumes with a
// Range request and installs.

#include "CuttingProxy.h"
#include "NginxServer.h"
#include "PackageDialog.h"

namespace brisklet::test {
namespace {

class NginxDownload : public PackageDialogTest {
protected:
    Bytes zip =
        makeZip({{"B1.xml", "<dataset/>"}, {"P0001v1.mp4", patterned(3000000, 5), ZIP_CM_STORE}});

    void SetUp() override {
        ASSERT_TRUE(fs::exists(kNginx)) << "nginx is missing: run scripts/install-deps";
        writeBytes(root.path / "global" / "book1.zip",
                   {reinterpret_cast<const char*>(zip.data()), zip.size()});
        fs::create_directories(root.path / "china");
        catalogue[0].zipSize = static_cast<std::int64_t>(zip.size());
        writeFileList(
            "B1",
            R"({"data":[{"name":"B1.xml","size":10},{"name":"P0001v1.mp4","size":3000000}]})");
    }
    void TearDown() override { run.reset(); }
};

TEST_F(NginxDownload, ADownloadCutHalfWayResumesAndInstalls) {
    NginxServer nginx(root.path / "nginx", root.path / "global", root.path / "china");
    CuttingProxy relay(nginx.port(), zip.size() / 2);
    start([&](Config& config) {
        config.globalServer = relay.base() + "/arapp/";
        config.chinaServer = nginx.base() + "/Velderpak/";
    });
    run->frames(1);
    select(0);
    ASSERT_EQ(panels(), "Check");
    ctrl->UnZipFile();
    ASSERT_TRUE(run->runUntil([&] { return ctrl->routineCount() == 0; }));
    EXPECT_EQ(panels(), "Finish");
    EXPECT_EQ(readFileText(packageDir("B1") / "P0001v1.mp4"), patterned(3000000, 5));
    EXPECT_EQ(relay.connections(), 2);
    EXPECT_NE(relay.lastRequest().find("Range: bytes="), std::string::npos) << relay.lastRequest();
    EXPECT_TRUE(run->logged("book1.zip asked again 1 time"));
    EXPECT_NE(readFileText(root.path / "nginx" / "access.log").find("\" 206 "), std::string::npos)
        << "nginx answered the rest as a part";
}

}  // namespace
}  // namespace brisklet::test
