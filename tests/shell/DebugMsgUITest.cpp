// The debug panel: shown only in the debug build, persistent, newest line on top, and its
// 600 / 599 cut counted in characters and made on a character boundary.

#include <gtest/gtest.h>

#include "ShellTestSupport.h"
#include "shell/DebugMsgUI.h"

namespace brisklet::test {
namespace {

// A character here is a code point, so "\r\n" counts as two and may be cut between them. The last
// check counts 1 + 1 + 1 + 2 = 5 characters in ten bytes.
TEST(DebugText, FirstCharactersCountsCodePointsAndNeverSplitsOne) {
    struct Case {
        std::string text;
        std::size_t count;
        std::string first;
    };
    // A count past the end gives the whole text.
    for (const Case& c : std::vector<Case>{
             {"abc", 2, "ab"},
             {"abc", 3, "abc"},
             {"abc", 9, "abc"},
             {"", 1, ""},
             {"éé", 1, "é"},
             {"a€b", 2, "a€"},
             {"😀😀x", 1, "😀"},
             {"\r\nx", 1, "\r"},
         }) {
        EXPECT_EQ(firstCharacters(c.text, c.count), c.first) << c.text;
    }
    EXPECT_EQ(characterCount("a€😀\r\n"), 5u);
}

struct DebugFixture : ShellFixture {
    // The DebugMsg reference is set before the panel joins the engine, so the component finds its
    // Text when it starts.
    ScreenObject* addPanel(const std::string& name) {
        auto panel = ScreenObject::createUI(name, {100, 100});
        auto* debug = panel->addComponent<DebugMsgUI>();
        debug->DebugMsg =
            panel->addChild(ScreenObject::createUI("DebugMsg", {100, 100}))->addComponent<Text>();
        return engine.addRoot(panel);
    }
    void startWithPanel() {
        start([this](Engine&, const std::string&) { addPanel("DebugCanvas"); });
        engine.runFrame();
    }
    // Goes through the shared state, so it follows whichever panel is registered there now, and
    // tests can write through it too. A panel must have started first, because MyMsg is
    // dereferenced.
    std::string& text() { return state().DebugMsgUI.MyMsg->text; }
};

TEST_F(DebugFixture, InTheDebugBuildItShowsAndCutsLongTextsAtTheNextFrame) {
    // The product name is what makes this a debug build for the panel, so it is set before the
    // scene starts.
    engine.setProductName("Brisklet AR Debug");
    startWithPanel();
    ScreenObject* panel = engine.find("DebugCanvas");
    EXPECT_TRUE(panel->shown());
    EXPECT_TRUE(panel->persistent());
    EXPECT_EQ(state().DebugMsgUI.MyMsg.get(),
              engine.find("DebugCanvas/DebugMsg")->getComponent<Text>());

    struct Case {
        std::string text, after;
    };
    // These take 2, 3 and 4 bytes in UTF-8, so a cut counted in bytes would give other results.
    const std::string e2 = "é", e3 = "€", e4 = "😀";
    auto times = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    // Exactly 600 characters stay as they are; 601 or more are cut to 599. The last row has 1 +
    // 598 + 2 = 601 characters, so both four-byte ones go and no partial sequence is left.
    for (const Case& c : std::vector<Case>{
             {std::string(600, 'a'), std::string(600, 'a')},
             {std::string(601, 'a'), std::string(599, 'a')},
             {times(e2, 601), times(e2, 599)},
             {times(e2, 600), times(e2, 600)},  // 1200 bytes, 600 characters
             {"x" + times(e3, 598) + e4 + e4, "x" + times(e3, 598)},
         }) {
        // The text is written directly, not through prepend, which shows that the cut happens in
        // the frame and not when a line is added.
        text() = c.text;
        engine.runFrame();
        EXPECT_EQ(text(), c.after);
    }
}

TEST_F(DebugFixture, InOtherBuildsItStaysHiddenAndNeverCuts) {
    startWithPanel();
    EXPECT_FALSE(engine.find("DebugCanvas")->shown());
    EXPECT_TRUE(engine.find("DebugCanvas")->persistent());
    // 700 is past the limit of 600, so a cut in one of the three frames would show in the size.
    text() = std::string(700, 'a');
    engine.runFrames(3);
    EXPECT_EQ(text().size(), 700u);
}

TEST_F(DebugFixture, LinesGoOnTopAndSurviveSceneChanges) {
    DebugMsgUI::prepend(engine, "lost\r\n");  // no panel yet: nothing happens
    DebugMsgUI::clearText(engine);
    startWithPanel();
    DebugMsgUI::prepend(engine, "Set Video Object\r\n");
    DebugMsgUI::prepend(engine, "Play Video\r\n");
    EXPECT_EQ(text(), "Play Video\r\nSet Video Object\r\n");
    engine.loadScene(std::string(scenes::kTopMenu));
    engine.runFrames(2);
    ASSERT_NE(engine.find("DebugCanvas/DebugMsg"), nullptr);
    EXPECT_EQ(text(), "Play Video\r\nSet Video Object\r\n");
}

// The first panel is persistent and outlives the reload, so two panels exist side by side and the
// old Text can still be read. New lines must reach the newer one alone.
TEST_F(DebugFixture, APanelThatStartsLaterTakesOverTheText) {
    startWithPanel();
    Text* first = state().DebugMsgUI.MyMsg.get();
    engine.loadScene("test");  // the scene with its panel, again
    engine.runFrames(2);
    EXPECT_NE(state().DebugMsgUI.MyMsg.get(), first);
    DebugMsgUI::prepend(engine, "line\r\n");
    EXPECT_EQ(first->text, "");
    EXPECT_EQ(text(), "line\r\n");
}

}  // namespace
}  // namespace brisklet::test
