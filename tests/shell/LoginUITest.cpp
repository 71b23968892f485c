// The title screen's component: start, auto-advance, the login and reset requests as they go
// over the wire, and every outcome of both routines.

#include <gtest/gtest.h>

#include "RecordingServer.h"
#include "ShellTestSupport.h"
#include "SilentServer.h"
#include "platform/engine/Dump.h"
#include "platform/json/Json.h"
#include "shell/LoginUI.h"
#include "shell/PlatformResponse.h"

namespace brisklet::test {
namespace {

// Exercises the title's login and password reset over real HTTP against a local recording server,
// with the component placed in a bare scene of named panels. A test sets the server's reply,
// starts the title, types through the bound fields, calls the operation and waits until the
// progress panels are gone. It then checks what went over the wire, which result panel shows and
// for how long, the stored token and the log. The reply has to be set before the request is made,
// and the title started before any panel or field is used.
constexpr const char* kLogIn = "/Quillmere/Account/LogIn";
constexpr const char* kForgot = "/Quillmere/learning/Account/ForgotPassword";

// The raw pointers belong to the running scene. They are filled in by its builder and must not be
// used before startTitle, nor after another scene has replaced it.
struct LoginFixture : ShellFixture {
    RecordingServer server;
    LoginUI* login = nullptr;
    InputField* account = nullptr;
    InputField* password = nullptr;

    // The settings go to the base class, which is built before the server member exists; the
    // server's address can therefore be written to the configuration only in the body.
    LoginFixture() : ShellFixture(impatient()) { config->platformServer = server.base(); }

    // Static, because it is called while the base class is still to be built. The half-second
    // stall limit keeps the test of a server that sends nothing short.
    static FetchSettings impatient() {
        FetchSettings settings;
        settings.stallTimeout = std::chrono::milliseconds(500);
        return settings;
    }

    // The title's objects, all hidden except the form; StartLoad as asked.
    void startTitle(bool startLoadShown = false) {
        // The builder runs again whenever the test scene is loaded, long after startTitle has
        // returned. That is why startLoadShown is captured by value, and why the pointers are set
        // in here: each load renews them.
        start([this, startLoadShown](Engine& e, const std::string&) {
            auto root = ScreenObject::createUI("Canvas", {1080, 1920});
            login = root->addComponent<LoginUI>();
            auto panel = [&](const char* name) {
                auto o = root->addChild(ScreenObject::createUI(name, {100, 100}));
                o->hide();
                return o.get();
            };
            login->nowLoginBG = panel("NowLogin");
            login->LoginSuccessBG = panel("LoginSuccess");
            login->LoginFaildBG = panel("LoginFailed");
            login->LoginUnreachableBG = panel("LoginUnreachable");
            login->ForgotPwUI = panel("ForgotPw");
            login->nowSending = panel("NowSending");
            login->ResetOKBG = panel("ResetOK");
            login->ResetFaildBG = panel("ResetFailed");
            login->StartLoad = panel("StartLoad");
            login->StartLoad->setShown(startLoadShown);
            account = root->addChild(ScreenObject::createUI("Account", {100, 100}))
                          ->addComponent<InputField>();
            // The bindings make edit() on a field reach the component as typing does, so the tests
            // do not set its account and password directly.
            account->binding = bindSender(login, "LoginUI.getAccount", &LoginUI::getAccount);
            password = root->addChild(ScreenObject::createUI("Password", {100, 100}))
                           ->addComponent<InputField>();
            password->content = InputField::Content::Password;
            password->binding = bindSender(login, "LoginUI.getPassword", &LoginUI::getPassword);
            e.addRoot(root);
        });
        frame();  // the start hook
    }
    ScreenObject* panel(const char* name) { return engine.find(std::string("Canvas/") + name); }
    // Login and reset each have their own progress panel, and waiting for both to be hidden serves
    // either request. A failed assertion in here ends just this helper; the calling test goes on
    // to its own checks.
    void waitForAnswer() {
        ASSERT_TRUE(
            runUntil([&] { return !shown(panel("NowLogin")) && !shown(panel("NowSending")); }));
    }
};

TEST_F(LoginFixture, StartClearsTheLoginStateSetsThirtyFramesAndArmsTheAdvance) {
    // Old values are put in first, and a frame rate other than 30, so that the checks prove the
    // start hook changed them.
    state().LoginUI.userId = "old";
    state().LoginUI.theToken = "old-token";
    engine.setTargetFrameRate(60);
    startTitle();
    EXPECT_EQ(state().LoginUI.userId, "");
    EXPECT_EQ(state().LoginUI.theToken, "");
    EXPECT_EQ(engine.targetFrameRate(), 30);
    EXPECT_TRUE(login->isFileCopy);
    EXPECT_EQ(dumpComponent(*login)["fields"]["userPw"], "");
}

TEST_F(LoginFixture, AdvancesInTheFirstFrameAfterFiveSecondsWhileStartLoadShows) {
    startTitle(true);
    // 400 steps at 30 a second are a little over 13 s, ample room for an advance due just after 5
    // s.
    double firedAt = timeWhile([&] { return login->isFileCopy; }, 400);
    EXPECT_GT(firedAt, 5.0);
    // The first frame later than 5 s may come at most one frame after it; the tiny extra allows
    // for rounding in the clock.
    EXPECT_LE(firedAt, 5.0 + 1.0 / 30 + 1e-9);
    EXPECT_EQ(engine.sceneName(), "test");  // a background load replaces it on a later frame
    runUntil([&] { return engine.sceneName() != "test"; }, 5);
    EXPECT_EQ(engine.sceneName(), scenes::kTopMenu);
}

TEST_F(LoginFixture, AdvanceWaitsForStartLoadAndFiresOncePerStart) {
    startTitle(false);
    // 200 frames are about 6.7 s, so from here on it is the hidden StartLoad alone that holds the
    // advance back.
    engine.runFrames(200);  // past 5 s with StartLoad hidden
    EXPECT_TRUE(login->isFileCopy);
    panel("StartLoad")->show();
    engine.runFrame();  // fires at once: the running time is long past 5 s
    EXPECT_FALSE(login->isFileCopy);
    engine.runFrames(3);
    EXPECT_EQ(engine.sceneName(), scenes::kTopMenu);
    // A new start of the title (a logout) arms it again.
    engine.loadScene("test");
    engine.runFrames(2);
    // The component is looked up afresh: the one from the first start went away with its scene.
    EXPECT_TRUE(engine.find("Canvas")->getComponent<LoginUI>()->isFileCopy);
}

TEST_F(LoginFixture, LoginRequestCarriesTheFormEncodedAccountAndPassword) {
    struct Case {
        std::string account, password, body;
    };
    // A space becomes +, and the characters with a meaning in a form are escaped: & as %26, = as
    // %3d, + as %2b, % as %25. The é goes out as its two UTF-8 bytes, %c3%a9, with hex digits in
    // lower case. The second row holds the marks that stay as they are, and an empty account,
    // which is still sent.
    for (const Case& c : std::vector<Case>{
             {"ann lee", "p&s=s+%é", "username=ann+lee&password=p%26s%3ds%2b%25%c3%a9"},
             {"", "a-b.c_d*e", "username=&password=a-b.c_d*e"},
         }) {
        startTitle();
        account->edit(c.account);
        password->edit(c.password);
        login->sendUserData();
        waitForAnswer();
        const auto requests = server.requests();
        ASSERT_FALSE(requests.empty());
        // The server keeps the requests of earlier rows, so the last one is this row's.
        const auto& r = requests.back();
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.path, kLogIn);
        EXPECT_EQ(r.header("X-HTTP-Method-Override"), "POST");
        EXPECT_EQ(r.header("Content-Type"), "application/x-www-form-urlencoded");
        EXPECT_EQ(r.body, c.body);
    }
}

TEST_F(LoginFixture, EachPressStartsOneMoreLogin) {
    // A refusal keeps the title in place, so both routines can run to their end. A success would
    // move on to the top menu.
    server.reply(kLogIn, {401, "{}"});
    startTitle();
    login->sendUserData();
    login->sendUserData();
    // A second press neither replaces the first login nor waits for it.
    EXPECT_EQ(login->routineCount(), 2u);
    runUntil([&] { return server.requests().size() == 2 && login->routineCount() == 0; });
    EXPECT_EQ(server.requests().size(), 2u);
}

// Success takes a good status and a JSON object as the answer; the token inside it is optional.
// Each row starts the title anew, which empties the token, so that nothing carries over from the
// row before.
TEST_F(LoginFixture, LoginOutcomes) {
    struct Case {
        const char* what;
        RecordingServer::Reply reply;
        bool success;
        std::optional<std::string> token;  // afterwards
        const char* logged;                // a fragment of the developer log, or nullptr
    };
    // The empty string is what the start hook leaves behind. It differs from no value at all,
    // which is what a successful answer without a token stores.
    const std::optional<std::string> unchanged = "";
    for (const Case& c : std::vector<Case>{
             {"token",
              {200, R"({"access_token":"tok-1","expires_in":3600})"},
              true,
              "tok-1",
              nullptr},
             {"empty object", {200, "{}"}, true, std::nullopt, nullptr},
             {"text page",
              {200, "<html><body>tok-2</body></html>", "text/html"},
              false,
              unchanged,
              "not a JSON object"},
             {"empty body", {200, ""}, false, unchanged, "not a JSON object"},
             {"array", {200, "[\"tok-3\"]"}, false, unchanged, "JSON root is array"},
             {"error status",
              {401, R"({"error":"wrong"})"},
              false,
              unchanged,
              "Login failed: HTTP"},
         }) {
        SCOPED_TRACE(c.what);
        // The checks on the log look for fragments, so lines of an earlier row must not be there
        // to satisfy them.
        log.clear();
        server.reply(kLogIn, c.reply);
        startTitle();
        login->sendUserData();
        EXPECT_TRUE(shown(panel("NowLogin")));
        waitForAnswer();
        EXPECT_EQ(state().LoginUI.theToken, c.token);
        if (c.logged) {
            EXPECT_TRUE(logHolds(c.logged));
        }
        EXPECT_FALSE(logHolds("tok-"));  // nothing of a body reaches the log
        ScreenObject* result = panel(c.success ? "LoginSuccess" : "LoginFailed");
        ASSERT_TRUE(shown(result));
        const double shownAt = engine.time();
        if (c.success) {
            const double loadAt = timeWhile([&] { return engine.sceneName() == "test"; }, 200);
            // The success panel stays for 3 s before the top menu is loaded. The tolerance of 0.1
            // s is about three frames, as the change of scene comes a little after the request for
            // it; the failure panel below merely hides and is held to one frame.
            EXPECT_NEAR(loadAt - shownAt, 3.0, 0.1);
            EXPECT_EQ(engine.sceneName(), scenes::kTopMenu);
        } else {
            EXPECT_NEAR(timeWhile([&] { return shown(result); }, 200) - shownAt, 3.0,
                        1.0 / 30 + 1e-6);
            // After a failure the title stays usable: no success panel and no change of scene.
            EXPECT_FALSE(shown(panel("LoginSuccess")));
            EXPECT_EQ(engine.sceneName(), "test");
        }
    }
}

// The level of the one log line that holds `fragment`; none when no line or more than one does.
std::optional<LogLevel> levelOfTheLine(const Log& log, std::string_view fragment) {
    std::optional<LogLevel> level;
    int lines = 0;
    for (const auto& e : log.entries())
        if (e.text.find(fragment) != std::string::npos) level = (++lines == 1) ? e.level : level;
    // The first match sets the level and later ones are just counted, so a message logged twice
    // fails a test in the same way as one that was not logged.
    return lines == 1 ? level : std::nullopt;
}

// A request that got no usable answer says the platform cannot be reached, and the log warns
// of it once; a refusal asks the learner to check the account name and password, and is the
// learner's: the log tells it as information.
TEST_F(LoginFixture, ARequestThatFailedSaysThePlatformCannotBeReached) {
    SilentServer silent;
    struct Case {
        const char* what;
        std::string server;
        // Empty for the rows whose server is not the recording one: there is nothing to set up for
        // them.
        std::optional<RecordingServer::Reply> reply;
        const char* shownPanel;
        const char* hiddenPanel;
        LogLevel logged;
    };
    // One byte more than the limit, the smallest answer that must be refused for its length.
    const std::string tooLong(static_cast<std::size_t>(kPlatformReplyLimit) + 1, ' ');
    const auto warned = LogLevel::Warning;
    // A byte every 100 ms never stalls the request, but keeps it going past its deadline.
    constexpr std::chrono::milliseconds kTrickle(100);
    // The trickled answer has 23 bytes, and at 100 ms each it would take about 2.3 s. The gaps
    // stay below the stall limit of 500 ms, so it has to be the deadline of 600 ms that ends it.
    config->platformDeadline = std::chrono::milliseconds(600);
    for (const Case& c : std::vector<Case>{
             {"nothing listens", "http://127.0.0.1:9", std::nullopt, "LoginUnreachable",
              "LoginFailed", warned},
             {"accepts and sends nothing", silent.base(), std::nullopt, "LoginUnreachable",
              "LoginFailed", warned},
             {"server error", server.base(), RecordingServer::Reply{500, "{}"}, "LoginUnreachable",
              "LoginFailed", warned},
             {"answer past the limit", server.base(), RecordingServer::Reply{200, tooLong},
              "LoginUnreachable", "LoginFailed", warned},
             {"answer still coming at the deadline", server.base(),
              RecordingServer::Reply{
                  200, R"({"access_token":"late"})", "application/json", {}, kTrickle},
              "LoginUnreachable", "LoginFailed", warned},
             {"refused", server.base(), RecordingServer::Reply{401, R"({"error":"wrong"})"},
              "LoginFailed", "LoginUnreachable", LogLevel::Info},
         }) {
        SCOPED_TRACE(c.what);
        log.clear();
        config->platformServer = c.server;
        if (c.reply) server.reply(kLogIn, *c.reply);
        startTitle();
        // Set after the start, which would have emptied it. A failed login must leave a token that
        // is already there alone.
        state().LoginUI.theToken = "kept";
        login->sendUserData();
        waitForAnswer();
        EXPECT_TRUE(shown(panel(c.shownPanel)));
        EXPECT_FALSE(shown(panel(c.hiddenPanel)));
        EXPECT_EQ(state().LoginUI.theToken, "kept");
        EXPECT_EQ(levelOfTheLine(log, "Login failed"), c.logged) << "one line, at its level";
        EXPECT_EQ(levelOfTheLine(log, "fetch of"), std::nullopt) << "and no other";
        // Runs the clock until the panel hides, or for 200 steps at most, so a panel that stays is
        // caught by the next check.
        timeWhile([&] { return shown(panel(c.shownPanel)); }, 200);
        EXPECT_FALSE(shown(panel(c.shownPanel))) << "the panel goes after its three seconds";
    }
}

// The login carries the password: a redirect to another origin is not followed, and counts as
// a refusal.
TEST_F(LoginFixture, ALoginRedirectedToAnotherOriginSendsThePasswordNowhereElse) {
    RecordingServer elsewhere;
    // The second server would answer with a valid token. Had the redirect been followed, the login
    // would succeed and the checks below would fail.
    elsewhere.reply(kLogIn, {200, R"({"access_token":"stolen"})"});
    // These two statuses tell a client to repeat the request with the same method and body, which
    // here would carry the password along.
    for (const int status : {307, 308}) {
        SCOPED_TRACE(status);
        server.reply(kLogIn, {status, "", "text/plain", {{"Location", elsewhere.base() + kLogIn}}});
        startTitle();
        password->edit("hunter2");
        login->sendUserData();
        waitForAnswer();
        EXPECT_TRUE(shown(panel("LoginFailed")));
        EXPECT_EQ(state().LoginUI.theToken, "");
    }
    // The second server must have seen no request at all, not merely none with a password in it.
    EXPECT_TRUE(elsewhere.requests().empty());
    EXPECT_TRUE(logHolds("another origin"));
}

TEST_F(LoginFixture, ThePasswordReachesNeitherTheLogNorADump) {
    server.reply(kLogIn, {200, R"({"access_token":"t"})"});
    startTitle();
    account->edit("ann");
    password->edit("hunter2-secret");
    login->sendUserData();
    // Taken while the request is still under way, when the component holds a password. An empty
    // one is dumped as an empty string, so the mask also shows that something was typed.
    EXPECT_EQ(dumpComponent(*login)["fields"]["userPw"], "<hidden>");
    waitForAnswer();
    // Shows that the password really was sent; otherwise its absence from the log and the dump
    // would prove nothing.
    EXPECT_NE(server.requests().back().body.find("hunter2-secret"), std::string::npos);
    EXPECT_FALSE(logHolds("hunter2"));
    // The dump of the whole engine takes in the password's input field as well as the component.
    EXPECT_EQ(dumpEngine(engine).dump().find("hunter2"), std::string::npos);
}

TEST_F(LoginFixture, ResetRequestCarriesTheAccountAsJsonAndLogsTheBody) {
    // The quotes in the first name must be escaped in the JSON body. The empty name shows that a
    // reset without an account is still sent.
    for (const std::string& name : {std::string("ann \"lee\""), std::string()}) {
        startTitle();
        account->edit(name);
        login->rePassword();
        waitForAnswer();
        const auto r = server.requests().back();
        const std::string body = writeJson(Json{{"userName", name}});
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.path, kForgot);
        EXPECT_EQ(r.body, body);
        const auto names = r.headerNames();
        // Names are compared exactly as sent, small t included, and their order counts too: the
        // method override comes before the content type.
        const auto overrideAt = std::find(names.begin(), names.end(), "X-HTTP-Method-Override");
        const auto typeAt = std::find(names.begin(), names.end(), "Content-type");
        ASSERT_NE(overrideAt, names.end());
        ASSERT_NE(typeAt, names.end());
        EXPECT_LT(overrideAt, typeAt);
        EXPECT_EQ(r.header("Content-type"), "application/json");
        // Unlike the login's, this body holds no password, and it is written to the log as sent.
        EXPECT_TRUE(logHolds(body));
    }
    EXPECT_EQ(server.requests().back().body, R"({"userName":""})");
}

TEST_F(LoginFixture, ResetOutcomes) {
    struct Case {
        RecordingServer::Reply reply;
        const char* result;
        bool formAgain;
        std::optional<LogLevel> logged;  // of the failure's line
    };
    // A reset is judged by its status alone, so plain text with status 200 counts as done. Both
    // failures show the same panel and differ in the log: a 404 is told as information, a 503 as a
    // warning.
    for (const Case& c :
         std::vector<Case>{{{200, "not json at all", "text/plain"}, "ResetOK", false, std::nullopt},
                           {{404, R"({"error":"unknown"})"}, "ResetFailed", true, LogLevel::Info},
                           {{503, "{}"}, "ResetFailed", true, LogLevel::Warning}}) {
        SCOPED_TRACE(c.result);
        log.clear();
        server.reply(kForgot, c.reply);
        startTitle();
        // The form is opened first, so that its hiding when the request goes out can be seen.
        login->callRePasswordUI();
        EXPECT_TRUE(shown(panel("ForgotPw")));
        login->rePassword();
        EXPECT_FALSE(shown(panel("ForgotPw")));
        EXPECT_TRUE(shown(panel("NowSending")));
        waitForAnswer();
        ASSERT_TRUE(shown(panel(c.result)));
        const double shownAt = engine.time();
        EXPECT_NEAR(timeWhile([&] { return shown(panel(c.result)); }, 200) - shownAt, 3.0,
                    1.0 / 30 + 1e-6);
        // Once the result panel is gone, a failure brings the form back for another try, while a
        // success leaves it closed.
        EXPECT_EQ(shown(panel("ForgotPw")), c.formAgain);
        EXPECT_EQ(levelOfTheLine(log, "Password reset failed"), c.logged);
    }
}

TEST_F(LoginFixture, ForgotPasswordPanelOpensAndCloses) {
    startTitle();
    login->callRePasswordUI();
    EXPECT_TRUE(shown(panel("ForgotPw")));
    login->closeRePassword();
    EXPECT_FALSE(shown(panel("ForgotPw")));
}

}  // namespace
}  // namespace brisklet::test
