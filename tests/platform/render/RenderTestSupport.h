#pragma once
// Shared pieces of the drawing tests: an engine with a quiet log, a screen surface to draw it
// into, builders for small interface scenes, and pixel questions asked in screen pixels with
// the origin at the lower left (as the scene's rectangles have it).

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>

#include "platform/engine/Engine.h"
#include "platform/engine/Widgets.h"
#include "platform/render/ScreenSurface.h"

namespace brisklet::test {

using Rgba = std::array<std::uint8_t, 4>;

// What the screen shows where nothing draws.
inline constexpr Rgba kEmpty{90, 100, 115, 255};

inline bool close(Rgba p, Rgba want, int tolerance = 3) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(int(p[i]) - int(want[i])) > tolerance) return false;
    return true;
}

inline Rgba rgba(Color c) {
    auto b = [](float v) { return static_cast<std::uint8_t>(v * 255 + 0.5f); };
    return {b(c.r), b(c.g), b(c.b), 255};
}

class RenderTest : public ::testing::Test {
public:
    Log log{Log::Echo::Silent};
    Engine engine{log};
    ScreenSurface screen{log, {}};

    ScreenObject* addCanvas(int sortOrder = 0, const std::string& name = "Canvas") {
        auto c = ScreenObject::createUI(name, {1080, 1920});
        c->addComponent<Canvas>()->sortOrder = sortOrder;
        return engine.addRoot(c);
    }
    // A child centred at `position` (from the parent's centre) with `size`.
    static ScreenObject* add(ScreenObject& parent, const std::string& name, Vec2 position,
                             Vec2 size) {
        auto o = parent.addChild(ScreenObject::createUI(name, size));
        o->setAnchoredPosition(position);
        return o.get();
    }
    static Image* panel(ScreenObject& parent, Vec2 position, Vec2 size, Color color,
                        const std::string& name = "Panel") {
        auto* image = add(parent, name, position, size)->addComponent<Image>();
        image->color = color;
        return image;
    }
    void draw() { ASSERT_TRUE(screen.draw(engine)); }
    // Screen pixels from the lower left, as the scene places things.
    Rgba at(float x, float y) const {
        return screen.pixel(static_cast<int>(x), screen.height() - 1 - static_cast<int>(y));
    }
    // How many pixels of the box [x0, x1) x [y0, y1) pass the test.
    int count(int x0, int y0, int x1, int y1, const std::function<bool(Rgba)>& test) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += test(at(x + 0.5f, y + 0.5f)) ? 1 : 0;
        return n;
    }
    int countNot(int x0, int y0, int x1, int y1, Rgba background) const {
        return count(x0, y0, x1, y1, [&](Rgba p) { return !close(p, background, 12); });
    }
};

}  // namespace brisklet::test
