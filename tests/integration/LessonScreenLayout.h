#pragma once
// Where the lesson video screen's objects lie on the screen, in pixels, and the layout every
// scene that shows the screen must keep, upright and turned: the header button on screen and
// clear of the video, the screen just below the header, every control a touch target on screen
// over no picture and no list.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "media/AR_VideoCtrl.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Widgets.h"
#include "scenes/UiKit.h"

namespace brisklet::test {

struct Box {
    float left, bottom, right, top;
    bool overlaps(const Box& o) const {  // touching edges, to rounding, do not overlap
        constexpr float e = 0.5f;
        return left < o.right - e && o.left < right - e && bottom < o.top - e && o.bottom < top - e;
    }
    bool inside(const Box& o) const {
        constexpr float e = 0.5f;
        return left > o.left - e && right < o.right + e && bottom > o.bottom - e && top < o.top + e;
    }
    float shortSide() const { return std::min(right - left, top - bottom); }
};

inline Box onScreen(const ScreenObject& o) {
    float scale = 1;
    for (const ScreenObject* p = &o; p; p = p->parent()) scale *= p->localScale().x;
    const Vec2 size{o.size().x * scale, o.size().y * scale};
    const Vec3 pivot = o.position();
    const float left = pivot.x - o.pivot().x * size.x, bottom = pivot.y - o.pivot().y * size.y;
    return {left, bottom, left + size.x, bottom + size.y};
}

// Whether the lesson video screen at `screen` draws its video's picture.
inline bool videoDrawn(const Engine& e, const std::string& screen) {
    const ScreenObject* video = e.find(screen + "/UIVideo");
    return video && video->getComponent<RawImage>()->enabled();
}

// The lesson video screen at `screen` (the path of its LessonVideoScreen object) and the header
// button at `back` over it, as the screen stands now.
inline void expectLessonScreenLaidOut(const Engine& e, const std::string& screen,
                                      const std::string& back) {
    const auto box = [&e](const std::string& path) {
        const ScreenObject* o = e.find(path);
        EXPECT_NE(o, nullptr) << path;
        return o ? onScreen(*o) : Box{};
    };
    const Box whole{0, 0, static_cast<float>(e.screenWidth()),
                    static_cast<float>(e.screenHeight())};
    const Box header = box(back), area = box(screen), video = box(screen + "/UIVideo"),
              list = box(screen + "/UILessonField");
    const bool full = e.find(screen)->getComponent<AR_VideoCtrl>()->isFullscreen;
    SCOPED_TRACE(full ? "full screen" : "upright");
    // Hidden, the video is not drawn, and overlaps nothing on the screen.
    const bool drawn = videoDrawn(e, screen);
    const auto overVideo = [&](const Box& b) { return drawn && b.overlaps(video); };
    EXPECT_TRUE(header.inside(whole));
    EXPECT_GE(header.shortSide(), ui::layout::kTouchTarget - 0.5f);
    EXPECT_FALSE(overVideo(header));
    EXPECT_FALSE(header.overlaps(list));
    // The strip above the screen is as high as the header reaches down, and a margin.
    EXPECT_NEAR(area.top, header.bottom - ui::layout::kMargin, 0.5f);
    if (!full) {
        EXPECT_FALSE(overVideo(list));
    }
    // A caption that shows reads at 14 sp or more, on the screen, over no control.
    const ScreenObject* strip = e.find(screen + "/SubtitleBG");
    const bool captioned = full && strip && strip->getComponent<Image>()->enabled();
    const Box caption = captioned ? onScreen(*strip) : Box{};
    if (captioned) {
        const ScreenObject& label = *e.find(screen + "/SubtitleBG/Subtitle");
        float scale = 1;
        for (const ScreenObject* p = &label; p; p = p->parent()) scale *= p->localScale().x;
        EXPECT_GE(label.getComponent<Text>()->fontSize * scale,
                  AR_VideoCtrl::kCaptionSmallestPixels - 0.5f);
        EXPECT_TRUE(caption.inside(whole));
        EXPECT_FALSE(caption.overlaps(header));
    }
    // The seek bar reads as one: a track as tall as the overlay player's (20 pixels) and a
    // square thumb, as the overlay's thumb is, that a finger sees.
    {
        const ScreenObject& seek = *e.find(screen + "/UICtrlRoot/TimelineCtrl");
        const Box touch = box(screen + "/UICtrlRoot/TimelineCtrl"),
                  track = box(screen + "/UICtrlRoot/Timeline");
        const Scrollbar& bar = *seek.getComponent<Scrollbar>();
        const float across = (touch.top - touch.bottom) * bar.handleAcross,
                    along = (touch.right - touch.left) * bar.handleSize;
        EXPECT_GE(track.top - track.bottom, 20 - 0.5f);
        EXPECT_NEAR(across, along, 0.5f);
        EXPECT_GE(across, 56);
        EXPECT_EQ(e.find(screen + "/UICtrlRoot/Timeline")->getComponent<Scrollbar>()->handleSize, 0)
            << "one thumb only";
    }
    // In full screen the hide button has shrunk out of sight.
    for (std::string control :
         {"Play", "Pause", "TimelineCtrl", "CC", "FullScreen", "UIHideButton"}) {
        if (full && control == "UIHideButton") continue;
        SCOPED_TRACE(control);
        const Box c = box(screen + "/UICtrlRoot/" + control);
        EXPECT_TRUE(c.inside(whole));
        EXPECT_GE(c.shortSide(), ui::layout::kTouchTarget - 0.5f);
        EXPECT_FALSE(c.overlaps(header));
        EXPECT_FALSE(overVideo(c));
        EXPECT_FALSE(captioned && c.overlaps(caption));
        if (!full) {
            EXPECT_FALSE(c.overlaps(list));
        }
    }
}

}  // namespace brisklet::test
