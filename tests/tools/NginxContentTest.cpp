// nginx with the configuration the project writes for a school's content server
// (scripts/nginx-content-config): it serves the package ZIPs and nothing else, and a crowd of
// slow clients does not keep a package from being served.

#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "NginxServer.h"
#include "SlowClients.h"

namespace brisklet::test {
namespace {

namespace fs = std::filesystem;

class NginxContent : public ::testing::Test {
protected:
    fs::path root = fs::temp_directory_path() /
                    ("brisklet-nginx-" + std::to_string(::getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::string package = std::string(200000, 'p');

    void SetUp() override {
        ASSERT_TRUE(fs::exists(kNginx)) << "nginx is missing: run scripts/install-deps";
        fs::remove_all(root);
        write(root / "global" / "book1.zip", package);
        write(root / "global" / ".hidden.zip", "hidden");
        write(root / "global" / "B1.txt", "{}");
        write(root / "global" / "sub" / "book1.zip", "deeper");
        write(root / "china" / "book1-cn.zip", "china");
        write(root / "secret.zip", "outside");
        fs::create_symlink(root / "secret.zip", root / "global" / "link.zip");
    }
    void TearDown() override { fs::remove_all(root); }

    static void write(const fs::path& path, const std::string& bytes) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static httplib::Client client(const NginxServer& nginx) {
        httplib::Client c("127.0.0.1", nginx.port());
        c.set_connection_timeout(std::chrono::seconds(5));
        c.set_read_timeout(std::chrono::seconds(10));
        return c;
    }
};

TEST_F(NginxContent, ServesThePackageZipsAndNothingElse) {
    NginxServer nginx(root / "nginx", root / "global", root / "china");
    const std::pair<const char*, int> cases[] = {
        {"/arapp/book1.zip", 200},
        {"/Velderpak/book1-cn.zip", 200},
        {"/Velderpak/book1.zip", 404},
        {"/arapp/.hidden.zip", 404},
        {"/arapp/B1.txt", 404},
        {"/arapp/", 404},
        {"/arapp/sub/book1.zip", 404},
        {"/arapp/..%2fsecret.zip", 404},
        {"/arapp/%2e%2e/secret.zip", 404},
        {"/arapp/link.zip", 403},
        {"/nginx/nginx.conf", 404},
        {"/", 404},
    };
    httplib::Client c = client(nginx);
    for (const auto& [path, status] : cases) {
        const auto answer = c.Get(path);
        ASSERT_TRUE(answer) << path << ": " << httplib::to_string(answer.error());
        EXPECT_EQ(answer->status, status) << path;
        EXPECT_EQ(answer->body.find("outside"), std::string::npos) << path;
    }
    EXPECT_EQ(c.Get("/arapp/book1.zip")->body, package);
    EXPECT_EQ(c.Post("/arapp/book1.zip", "x", "text/plain")->status, 403) << "GET and HEAD only";
    EXPECT_EQ(c.Get("/arapp/book1.zip", {{"Range", "bytes=199990-"}})->status, 206);
    EXPECT_EQ(c.Get("/arapp/book1.zip", {{"Range", "bytes=200000-"}})->status, 416);
}

// 500 slow clients from fifty addresses, half never ending their headers and half trickling a
// body, hold connections the whole time: a package request is answered meanwhile. With 64
// connections a worker, nginx stopped accepting and package requests were reset.
TEST_F(NginxContent, SlowClientsDoNotKeepAPackageFromBeingServed) {
    NginxServer nginx(root / "nginx", root / "global", root / "china");
    SlowClients crowd(nginx.port(),
                      {.headersPath = "/arapp/book1.zip", .bodyPath = "/arapp/book1.zip"});
    ASSERT_TRUE(crowd.waitUntilConnected(std::chrono::seconds(30)));
    // The server meets the whole crowd first; then a request every half second.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const auto answer = client(nginx).Get("/arapp/book1.zip");  // gives up after 10 s
        ASSERT_TRUE(answer) << httplib::to_string(answer.error());
        EXPECT_EQ(answer->status, 200);
        EXPECT_EQ(answer->body.size(), package.size());
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
}

}  // namespace
}  // namespace brisklet::test
