// The web hand-off as a learner meets it: the app logs in against the demo server, the top menu's
// cloud button hands the web app's address to the browser service, and that very address is
// opened in a real headless Chromium. The Quillmere page there redeems the temporary token with
// the server and must show who is signed in and where the app sent them; the same address opened
// a second time finds its token spent and must say so.
//
// Skips when no Chromium is installed (scripts/install-deps --test installs Debian's).

#include <gtest/gtest.h>

#include "integration/HeadlessChromium.h"
#include "integration/ShellApp.h"
#include "integration/ShellDemoServer.h"

namespace brisklet::test {
namespace {

constexpr const char* kDestination = "/Lessons/list";
constexpr const char* kSpent = "This sign-in link has expired or was already used.";

struct WebHandOffBrowser : ::testing::Test {
    fs::path folder = freshFolder("web-handoff");
    std::optional<fs::path> chromium = HeadlessChromium::find();

    void SetUp() override {
        if (!chromium)
            GTEST_SKIP() << "chromium is not installed (scripts/install-deps --test installs it; "
                            "BRISKLET_CHROMIUM names another build)";
    }
    ~WebHandOffBrowser() override { fs::remove_all(folder); }

    // Logs in as `account` in the app, waits for the top menu and presses the cloud button;
    // answers the one address the browser service was given ("" after a failure).
    std::string handOff(const std::string& base, const std::string& account,
                        const std::string& password) {
        ShellApp app(folder / "app", [&](Config& c) { c.platformServer = base; });
        app.start();
        const std::string login =
            "frames 1\n"
            "type Canvas/Login/Account \"" +
            account + "\"\n" + "type Canvas/Login/Password \"" + password + "\"\n" +
            "tap Canvas/Login/LoginBtn\nwait 1";
        const bool ran = app.run(login);
        if (!ran || !app.shown("Canvas/LoginSuccess")) {
            ADD_FAILURE() << "the login did not succeed for " << account;
            return {};
        }
        if (!app.run("wait 3") || app.dump()["scene"] != "AR_schoool_preview_topmenu") {
            ADD_FAILURE() << "the top menu did not load";
            return {};
        }
        EXPECT_TRUE(app.opened().empty());
        if (!app.run("tap Canvas/Tools/Cloud\nwait 1")) return {};
        if (app.opened().size() != 1u) {
            ADD_FAILURE() << "the browser service was given " << app.opened().size()
                          << " addresses";
            return {};
        }
        return app.opened().front();
    }

    struct Shown {
        std::optional<std::string> status, destination;
    };
    // Opens `address` in a fresh headless Chromium and reads what the page shows.
    Shown open(HeadlessChromium& browser, const std::string& address) {
        const auto result = browser.dumpDocument(address);
        EXPECT_TRUE(result.finished) << "chromium did not finish by itself:\n" << result.errors;
        Shown shown{elementText(result.document, "status"),
                    elementText(result.document, "destination")};
        EXPECT_TRUE(shown.status) << "no status on the page:\n"
                                  << result.document << "\n"
                                  << result.errors;
        return shown;
    }

    // The whole road for one account: signed in at the lesson list once, refused the second time.
    void checkAccount(const std::string& account, const std::string& password) {
        DemoServerProcess server(folder);
        server.addAccount(account, password);
        const std::string base = server.start();
        const std::string address = handOff(base, account, password);
        ASSERT_FALSE(address.empty());
        // The address is the app's own: this server's web app page, with the account as typed.
        ASSERT_TRUE(
            address.starts_with(base + "/Quillmere/index.html#/LoginByToken/" + account + "/"))
            << address;
        ASSERT_TRUE(address.ends_with("/ref/%2fLessons%2flist")) << address;

        HeadlessChromium browser(*chromium, folder / "browser");
        const Shown first = open(browser, address);
        EXPECT_EQ(first.status, "Signed in as " + account);
        EXPECT_EQ(first.destination, std::string("Destination: ") + kDestination);

        const Shown second = open(browser, address);
        EXPECT_EQ(second.status, kSpent);
        EXPECT_EQ(second.destination, "");
    }
};

TEST_F(WebHandOffBrowser, TheCloudButtonSignsTheLearnerInOnceAtTheLessonList) {
    checkAccount("demo", "brisklet-demo");
}

// The account goes into the address as typed, so the browser sees a literal space in the
// fragment; the page must still match it with the account the token belongs to.
TEST_F(WebHandOffBrowser, AnAccountNameWithASpaceSignsInToo) {
    checkAccount("ann lee", "p&ss=+% wörd");
}

}  // namespace
}  // namespace brisklet::test
