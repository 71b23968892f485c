// The browser app's files under "/app/": their types, the compressed copies a client that
// accepts them gets, and nothing outside the folder.

#include "DemoServerFixture.h"
#include "server/WebAppFiles.h"

namespace brisklet::testing {
namespace {

// Each test starts a server whose web app folder is a subfolder of m_dir, with secret.txt lying
// just outside it. A path that climbs out would therefore reach a real file, so a 404 shows a
// refusal and not merely a miss.
class WebAppTest : public DemoServerTest {
protected:
    std::filesystem::path site() const { return m_dir / "web"; }
    void SetUp() override {
        DemoServerTest::SetUp();
        writeFile(site() / "index.html", "<!doctype html>");
        writeFile(site() / "brisklet.wasm", "plain wasm");
        // The three copies hold different words, so the body alone tells which one was sent.
        writeFile(site() / "brisklet.wasm.br", "brotli wasm");
        writeFile(site() / "brisklet.wasm.gz", "gzip wasm");
        writeFile(site() / "fonts/DejaVuSans.ttf", "font");
        writeFile(m_dir / "secret.txt", "not served");
        ServerConfig c = config();
        c.webApp = site();
        start(c);
    }
    httplib::Result get(const std::string& path, const std::string& encodings = "") {
        httplib::Headers headers;
        if (!encodings.empty()) headers.emplace("Accept-Encoding", encodings);
        auto c = client();
        // The copies are plain words under compressed names, so the client must hand the body over
        // as received instead of trying to unpack it.
        c.set_decompress(false);
        return c.Get(path, headers);
    }
};

TEST_F(WebAppTest, ServesEachFileWithItsTypeAndTheCopyTheClientAccepts) {
    struct Case {
        std::string path, encodings, body, type, encoding;
    };
    // With gzip and br both accepted, the br copy wins. The font has no compressed copy, so it
    // comes plain, with no Content-Encoding, even to a client that accepts br.
    for (const auto& c : std::vector<Case>{
             {"/app/", "", "<!doctype html>", "text/html; charset=utf-8", ""},
             {"/app/brisklet.wasm", "", "plain wasm", "application/wasm", ""},
             {"/app/brisklet.wasm", "gzip, deflate", "gzip wasm", "application/wasm", "gzip"},
             {"/app/brisklet.wasm", "gzip, deflate, br", "brotli wasm", "application/wasm", "br"},
             {"/app/fonts/DejaVuSans.ttf", "br", "font", "font/ttf", ""},
         }) {
        SCOPED_TRACE(c.path + " " + c.encodings);
        auto r = get(c.path, c.encodings);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200);
        EXPECT_EQ(r->body, c.body);
        EXPECT_EQ(r->get_header_value("Content-Type"), c.type);
        EXPECT_EQ(r->get_header_value("Content-Encoding"), c.encoding);
    }
    // The client does not follow redirects by default, so the Location header can be read here.
    EXPECT_EQ(get("/app")->get_header_value("Location"), "/app/");
}

TEST_F(WebAppTest, RefusesWhatIsNotAPlainFileOfTheFolder) {
    // "%2e%2e" is ".." percent-encoded, and "/app/fonts" exists but is a folder. All get the same
    // 404 as a missing file.
    for (const std::string path :
         {"/app/../secret.txt", "/app/fonts/../../secret.txt", "/app/.hidden", "/app/fonts",
          "/app/missing.js", "/app/fonts//DejaVuSans.ttf", "/app/%2e%2e/secret.txt"}) {
        SCOPED_TRACE(path);
        auto r = get(path);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 404);
    }
}

}  // namespace
}  // namespace brisklet::testing
