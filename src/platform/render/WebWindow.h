#pragma once
// The app in a browser page: the page's canvas shows the screen surface the painter draws into
// (the same picture as the desktop window and headless screenshots), and the pointer, touch and
// keyboard events on it act as a finger and the phone's keyboard (PointerInput). The browser
// owns the loop: on each animation frame the window calls its turn, which runs as many engine
// frames as it decides (the front end's: frames paced to the target rate, or a script's); a
// frame's drawing phase paints only when what it shows changed and puts the picture into the
// canvas (platform/web/WebWindow.js). The first turn waits until the page has decoded the
// icon files (platform/web/WebIcons.js).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/DrawOrder.h"
#include "platform/render/PointerInput.h"
#include "platform/render/ScreenSurface.h"

namespace brisklet {

class Engine;
class Log;

class WebWindow {
public:
    using Turn = std::function<void()>;                             // once per animation frame
    using KeyHook = std::function<void(std::string_view keyName)>;  // keys it does not use

    WebWindow(Engine& engine, Log& log, RenderOptions options);
    ~WebWindow();
    WebWindow(const WebWindow&) = delete;
    WebWindow& operator=(const WebWindow&) = delete;

    // Takes the canvas's events and the engine's drawing, and calls `turn` on every animation
    // frame from now on, for the life of the page.
    void run(Turn turn);
    void setKeyHook(KeyHook hook) { m_keyHook = std::move(hook); }
    void setArView(std::function<ArView()> source) { m_arView = std::move(source); }  // per frame
    ScreenSurface& screen() { return m_screen; }

    // Events, in the canvas's CSS pixels from its top left (the html5 callbacks' entry points).
    void press(float x, float y);
    void move(float x, float y);
    void release(float x, float y);
    void wheel(float x, float y, float notches);
    bool key(std::string_view key, bool shift, bool command);  // true: the page's own use is off

private:
    std::optional<Vec2> toScreen(float x, float y) const;  // null outside the canvas
    void drawIfChanged();
    void present();

    Engine& m_engine;
    std::string m_iconFolder;
    ScreenSurface m_screen;
    PointerInput m_pointer;
    KeyHook m_keyHook;
    std::function<ArView()> m_arView;
    Turn m_turn;
    std::size_t m_drawn = 0;           // the digest of the picture on the surface
    bool m_shown = false;              // the canvas shows the surface's picture
    std::vector<std::uint8_t> m_rgba;  // the picture in the canvas's byte order
};

}  // namespace brisklet
