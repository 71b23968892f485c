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
