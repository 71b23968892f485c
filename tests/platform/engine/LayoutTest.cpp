// Layout components in a live scene: the vertical list, the scrolling viewport and the scaler
// that gives a screen a fixed height in layout units.

#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "platform/engine/Layout.h"

namespace brisklet::test {
namespace {

ScreenObject* node(ScreenObject& parent, const std::string& name, Vec2 size) {
    return parent.addChild(ScreenObject::createUI(name, size)).get();
}

// Canvas > Viewport (ScrollViewport, 400 high) > Content (VerticalList), and a scroll bar.
struct ListFixture : EngineFixture {
    ScreenObject* viewport = nullptr;
    ScreenObject* content = nullptr;
    VerticalList* list = nullptr;
    Scrollbar* bar = nullptr;

    void startWithRows(std::vector<float> heights) {
        start([&, heights](Engine& e, const std::string&) {
            auto canvas = ScreenObject::createUI("Canvas", {1080, 1920});
            canvas->addComponent<Canvas>();
            viewport = node(*canvas, "Viewport", {600, 400});
            auto* scroll = viewport->addComponent<ScrollViewport>();
            content = node(*viewport, "Content", {600, 50});
            list = content->addComponent<VerticalList>();
            list->spacing = 10;
            list->paddingTop = 5;
            list->paddingBottom = 15;
            for (std::size_t i = 0; i < heights.size(); ++i)
                node(*content, "Row" + std::to_string(i), {300, heights[i]});
            ScreenObject* barObject = node(*canvas, "Bar", {20, 400});
            bar = barObject->addComponent<Scrollbar>();
            bar->binding = bindSender(scroll, "ScrollViewport.scrollTo", &ScrollViewport::scrollTo);
            scroll->content = content;
            scroll->scrollbar = bar;
            e.addRoot(canvas);
        });
    }
    ScreenObject& row(std::size_t i) { return *content->child(i); }
};

TEST(VerticalListLayout, StacksShownRowsInOrderKeepingTheirHeights) {
    ListFixture f;
    f.startWithRows({100, 50, 200});
    f.row(1).hide();
    f.engine.runFrame();
    EXPECT_EQ(f.row(0).anchoredPosition(), (Vec2{0, -(5 + 50)}));
    EXPECT_EQ(f.row(2).anchoredPosition(), (Vec2{0, -(5 + 100 + 10 + 100)}));
    EXPECT_EQ(f.row(0).size(), (Vec2{600, 100}));  // the content's width, its own height
    EXPECT_EQ(f.row(2).pivot(), (Vec2{0.5f, 0.5f}));
    EXPECT_EQ(f.content->size().y, 5 + 100 + 10 + 200 + 15);

    // A row added during a frame is in place by the end of it.
    ScreenObject* late = f.engine.instantiate(f.row(0), f.content);
    f.engine.runFrame();
    EXPECT_EQ(late->anchoredPosition().y, -(5 + 100 + 10 + 200 + 10 + 50));
    EXPECT_EQ(f.content->size().y, 5 + 100 + 10 + 200 + 10 + 100 + 15);
}

TEST(VerticalListLayout, AnEmptyListHoldsOnlyItsPadding) {
    ListFixture f;
    f.startWithRows({});
    f.engine.runFrame();
    EXPECT_EQ(f.content->size().y, 5 + 15);
}

TEST(ScrollViewportLayout, TheBarAndTheContentFollowEachOther) {
    ListFixture f;
    f.startWithRows({300, 300, 300});  // 5 + 920 + 15 = 940 high in a 400 viewport
    f.engine.runFrame();
    const float range = 940 - 400;
    EXPECT_EQ(f.content->pivot(), (Vec2{0.5f, 1}));
    EXPECT_EQ(f.content->anchoredPosition().y, 200);  // top edge at the viewport's top
    EXPECT_EQ(f.bar->value(), 1);
    EXPECT_FLOAT_EQ(f.bar->handleSize, 400.0f / 940);

    f.bar->setValue(0);  // the bottom
    EXPECT_EQ(f.content->anchoredPosition().y, 200 + range);
    f.bar->setValue(0.25f);
    EXPECT_EQ(f.content->anchoredPosition().y, 200 + 0.75f * range);

    f.content->setAnchoredPosition({0, 200 + range / 2});  // moved by code
    f.engine.runFrame();
    EXPECT_FLOAT_EQ(f.bar->value(), 0.5f);
}

TEST(ScrollViewportLayout, AShortListDoesNotScroll) {
    ListFixture f;
    f.startWithRows({100});
    f.engine.runFrame();
    f.bar->setValue(0);
    EXPECT_EQ(f.content->anchoredPosition().y, 200);
    f.engine.runFrame();
    EXPECT_EQ(f.bar->value(), 1);
    EXPECT_EQ(f.bar->handleSize, 1);
}

// The viewport spans screen y 760..1160 at x 340..740; its content starts at 200 (the top).
TEST(ScrollViewportLayout, ADragMovesTheContentWithTheFingerWithinItsEnds) {
    ListFixture f;
    f.startWithRows({300, 300, 300});
    f.engine.runFrame();
    const float range = 940 - 400;
    auto y = [&] { return f.content->anchoredPosition().y; };
    auto touch = [&](Vec2 at) {
        f.engine.touchMove(at);
        f.engine.runFrame();
    };
    f.engine.touchBegin({540, 800});
    f.engine.runFrame();
    EXPECT_EQ(y(), 200);  // a touch going down moves nothing yet
    touch({540, 900});
    EXPECT_EQ(y(), 300);
    touch({545, 950});  // sideways moves do not move a list
    EXPECT_EQ(y(), 350);
    f.engine.runFrame();  // held still: the bar shows where the content is
    EXPECT_FLOAT_EQ(f.bar->value(), 1 - 150 / range);
    touch({540, 100});  // far below the viewport: the top end holds
    EXPECT_EQ(y(), 200);
    for (int i = 0; i < 10; ++i) f.engine.runFrame();  // held still: no glide after lifting
    f.engine.touchEnd();
    f.engine.runFrame();
    f.engine.runFrame();
    EXPECT_EQ(y(), 200);

    f.engine.touchBegin({540, 780});
    f.engine.runFrame();
    touch({540, 1900});  // beyond the bottom end
    EXPECT_EQ(y(), 200 + range);
    f.engine.touchEnd();
    f.engine.runFrame();
}

TEST(ScrollViewportLayout, AFlickGlidesOnAndSlowsToAStop) {
    ListFixture f;
    f.startWithRows({300, 300, 300, 300, 300, 300});  // 5 + 1850 + 15 = 1870 high
    f.engine.runFrame();
    auto y = [&] { return f.content->anchoredPosition().y; };
    f.engine.touchBegin({540, 800});
    f.engine.runFrame();
    for (float at : {830.0f, 860.0f, 890.0f}) {
        f.engine.touchMove({540, at});
        f.engine.runFrame();
    }
    EXPECT_EQ(y(), 290);
    f.engine.touchEnd();
    f.engine.runFrame();
    std::vector<float> steps;
    for (float before = y(); steps.size() < 60; before = y()) {
        f.engine.runFrame();
        steps.push_back(y() - before);
    }
    EXPECT_GT(steps.front(), 10);        // it carries on at about the finger's speed
    EXPECT_LT(steps[5], steps.front());  // slower and slower
    EXPECT_EQ(steps.back(), 0);          // and then still
    EXPECT_LT(y(), 290 + 300);           // a little further, not to the end
    f.engine.touchBegin({540, 800});     // a new touch catches a glide
    f.engine.runFrame();
}

TEST(ScrollViewportLayout, ATouchOutsideOrOnAHiddenViewportMovesNothing) {
    ListFixture f;
    f.startWithRows({300, 300, 300});
    f.engine.runFrame();
    f.engine.touchBegin({540, 1300});  // above the viewport
    f.engine.runFrame();
    f.engine.touchMove({540, 1500});
    f.engine.runFrame();
    EXPECT_EQ(f.content->anchoredPosition().y, 200);
    f.engine.touchEnd();
    f.engine.runFrame();

    f.viewport->hide();
    f.engine.touchBegin({540, 800});
    f.engine.runFrame();
    f.engine.touchMove({540, 900});
    f.engine.runFrame();
    EXPECT_EQ(f.content->anchoredPosition().y, 200);
}

// A map 2000 x 1000 moved by two bars: dragging right by 200 brings its left end in by a tenth.
TEST(DragScrollLayout, ADragMovesTheBarsSoTheContentFollowsTheFinger) {
    EngineFixture f;
    Scrollbar* across = nullptr;
    Scrollbar* upDown = nullptr;
    f.start([&](Engine& e, const std::string&) {
        auto canvas = ScreenObject::createUI("Canvas", {1080, 1920});
        canvas->addComponent<Canvas>();
        across = node(*canvas, "X", {100, 10})->addComponent<Scrollbar>();
        upDown = node(*canvas, "Y", {10, 100})->addComponent<Scrollbar>();
        auto* drag = node(*canvas, "Area", {1080, 1000})->addComponent<DragScroll>();
        drag->horizontal = across;
        drag->vertical = upDown;
        drag->travel = {2000, 1000};
        e.addRoot(canvas);
    });
    across->setValue(0.5f);
    upDown->setValue(0.5f);
    f.engine.touchBegin({500, 900});
    f.engine.runFrame();
    f.engine.touchMove({700, 800});
    f.engine.runFrame();
    EXPECT_FLOAT_EQ(across->value(), 0.4f);
    EXPECT_FLOAT_EQ(upDown->value(), 0.6f);
}

TEST(ReferenceHeightScalerLayout, TheScreenIsAlwaysTheReferenceHeightInLayoutUnits) {
    EngineFixture f;
    ScreenObject* screen = nullptr;
    f.start([&](Engine& e, const std::string&) {
        auto canvas = ScreenObject::createUI("Canvas", {1080, 1920});
        canvas->addComponent<Canvas>();
        screen = node(*canvas, "Screen", {10, 10});
        screen->addComponent<ReferenceHeightScaler>()->referenceHeight = 1280;
        e.addRoot(canvas);
    });
    EXPECT_EQ(screen->size(), (Vec2{720, 1280}));  // already when created
    EXPECT_EQ(screen->localScale(), (Vec3{1.5f, 1.5f, 1}));
    f.engine.setOrientation(Orientation::LandscapeLeft);
    f.engine.runFrame();
    EXPECT_FLOAT_EQ(screen->size().x, 1920 / (1080 / 1280.0f));
    EXPECT_EQ(screen->size().y, 1280);
    EXPECT_FLOAT_EQ(screen->localScale().x, 1080 / 1280.0f);
}

}  // namespace
}  // namespace brisklet::test
