// The lesson video screen below its scene's header: the strip left free above the screen is as
// high as the header buttons it is kept below reach down, and a margin, upright and turned.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TestServices.h"
#include "platform/engine/Engine.h"
#include "platform/nodes/MediaNodes.h"
#include "platform/nodes/VideoPlayer.h"
#include "platform/video/DesktopVideoServer.h"
#include "platform/video/TestMedia.h"
#include "scenes/LessonVideoScreen.h"
#include "scenes/UiKit.h"

namespace brisklet {
namespace {

// How far below the screen's top the lesson video screen's top edge lies, in pixels.
float stripAbove(const Engine& e) {
    const ScreenObject& screen = *e.find("Canvas/LessonVideoScreen");
    const float top =
        screen.position().y + (1 - screen.pivot().y) * screen.size().y * screen.localScale().y;
    return static_cast<float>(e.screenHeight()) - top;
}

TEST(LessonVideoScreen, TheStripAboveFollowsTheLowestHeaderButtonUprightAndTurned) {
    using Place = std::function<void(ScreenObject & button)>;
    struct Case {
        std::string what;
        std::vector<Place> buttons;  // each places one header button of 240 x 130
        float upright, turned;       // the strip's height in pixels
    };
    const Place topLeft = [](ScreenObject& b) { ui::pinTopLeft(b); };
    const Place tallTopRight = [](ScreenObject& b) {
        b.setSize({240, 200});
        ui::pinTopRight(b);
    };
    // From the screen's centre: its reach from the top differs upright and turned.
    const Place centred = [](ScreenObject& b) { b.setAnchoredPosition({-390, 300}); };
    const float m = ui::layout::kMargin;
    const std::vector<Case> cases{
        {"no header", {}, 0, 0},
        {"a button in the top left corner", {topLeft}, m + 130 + m, m + 130 + m},
        {"the lowest of two buttons", {topLeft, tallTopRight}, m + 200 + m, m + 200 + m},
        {"a button placed from the centre", {centred}, 960 - 235 + m, 540 - 235 + m},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Log log{Log::Echo::Silent};
        Engine engine{log};
        test::addAppServices(engine, log);
        addVideoServer(engine,
                       std::make_shared<DesktopVideoServer>(log, test::testMediaDir().string()));
        engine.registerScene("lesson", [&c](Engine& e, const std::string&) {
            auto canvas = ui::canvas("Canvas");
            LessonVideoScreen screen = buildLessonVideoScreen(*canvas, "");
            for (std::size_t i = 0; i < c.buttons.size(); ++i) {
                ScreenObject* b = ui::backButton(*canvas, "Header" + std::to_string(i), "Back", {});
                c.buttons[i](*b);
                keepBelow(*screen.root, *b);
            }
            e.addRoot(canvas);
        });
        engine.startWithScene("lesson");
        engine.runFrame();
        EXPECT_NEAR(stripAbove(engine), c.upright, 0.5f);
        engine.setOrientation(Orientation::LandscapeLeft);
        engine.runFrame();
        ASSERT_EQ(engine.screenHeight(), 1080);
        EXPECT_NEAR(stripAbove(engine), c.turned, 0.5f);
    }
}

}  // namespace
}  // namespace brisklet
