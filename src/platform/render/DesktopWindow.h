#pragma once
// The app in a desktop window: owns the window, the screen surface the painter draws into
// (the same picture headless screenshots save) and the pointer and keyboard routing. Each turn
// of run() polls the window's events (the pointer and keys are queued for the next frame's
// input phase), runs one engine frame (its drawing phase paints and shows the picture, scaled
// to the window with its proportions kept, but only when what it shows changed) and sleeps
// until the next frame is due at the engine's target frame rate. Input that a learner waits to
// see answered (a press, a release, a key, the wheel) and wake() begin the next frame at once;
// pointer moves only wait for it, so a moving mouse neither hurries nor holds up the frames.
// Closing the window ends run().

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Math.h"
#include "platform/render/FrameTrace.h"
#include "platform/render/PointerInput.h"
#include "platform/render/ScreenSurface.h"

union SDL_Event;
struct SDL_Point;
struct SDL_Window;
struct SDL_Texture;

namespace brisklet {

class Engine;
class Log;

struct WindowOptions {
    std::string title = "Brisklet AR";
    int scalePercent = 0;  // of the phone's screen size; 0: as large as fits the desktop
    RenderOptions render;
    std::string frameTrace;  // a file that gets one line per frame (FrameTrace.h); empty: none
};

// Keys the window does not use itself (all but backspace, enter, tab and escape), by SDL's name
// ("Left", "A", "F1"): for the synthetic camera's keys.
using KeyHook = std::function<void(std::string_view keyName)>;

class DesktopWindow {
public:
    DesktopWindow(Engine& engine, Log& log, WindowOptions options);
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    bool open();                        // makes the window; false (logged) when there is no display
    int run();                          // frames until the window is closed; the exit status
    void close() { m_closing = true; }  // run() returns after the current frame
    void wake();  // any thread: the next frame begins now (a fetch finished); after open()
    void setKeyHook(KeyHook hook) { m_keyHook = std::move(hook); }
    void setArView(std::function<ArView()> source) { m_arView = std::move(source); }  // per frame

private:
    struct Placement {
        int x = 0, y = 0, width = 0, height = 0;  // the picture in the window's output pixels
        float pixelsPerPoint = 1;                 // output pixels per window coordinate
    };

    enum class Urgency { NextFrame, Now };  // when the frame that sees an event should begin

    void pollEvents();
    Urgency handle(const SDL_Event& event);  // queues its input for the next frame
    void drawIfChanged();  // paints only when Painter::digest changed; shows when not shown
    // Handles events as they come until `due`, or until one that begins the next frame now.
    void waitUntil(std::chrono::steady_clock::time_point due);
    Shown present();
    void fitWindow();                         // to the screen's size and proportions
    SDL_Point fittedSize(int display) const;  // the window size that fits that display
    Placement placement() const;
    std::optional<Vec2> toScreen(int windowX, int windowY) const;  // null outside the picture

    Engine& m_engine;
    Log& m_log;
    WindowOptions m_options;
    ScreenSurface m_screen;
    PointerInput m_pointer;
    KeyHook m_keyHook;
    std::function<ArView()> m_arView;
    bool m_shown = false;  // the window shows the surface's picture
    bool m_videoStarted = false;
    bool m_closing = false;
    std::uint32_t m_wakeEvent = 0;  // SDL's event type of wake(); 0: none registered
    std::unique_ptr<FrameTrace> m_trace;
    SDL_Window* m_window = nullptr;
    std::unique_ptr<SDL_Renderer, RendererDeleter> m_renderer;
    SdlTexturePtr m_picture;
    int m_pictureWidth = 0, m_pictureHeight = 0;
};

}  // namespace brisklet
