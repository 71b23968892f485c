#pragma once
// The phone's screen as pixels in memory: a surface the size of the engine's screen (it follows
// orientation changes) with a software renderer and a painter drawing into it. Headless
// screenshots save it; the desktop window shows it, so both show the same picture. Needs no
// display.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/Result.h"
#include "platform/render/FrameTrace.h"
#include "platform/render/Painter.h"
#include "platform/render/TextSurface.h"

struct SDL_Renderer;
struct SDL_Surface;

namespace brisklet {

class Engine;
class Log;

struct RendererDeleter {
    void operator()(SDL_Renderer* r) const;
};

class ScreenSurface {
public:
    ScreenSurface(Log& log, RenderOptions options);
    ~ScreenSurface();
    ScreenSurface(const ScreenSurface&) = delete;
    ScreenSurface& operator=(const ScreenSurface&) = delete;

    bool draw(const Engine& engine, const PaintState& state = {});  // false (logged) when it cannot
    // Paints only when what would be painted changed since the last paint (Painter::digest).
    Painted drawIfChanged(const Engine& engine, const PaintState& state = {});
    Result<> savePng(const std::string& path) const;  // error text on failure
    Result<> screenshot(const Engine& engine, const std::string& path,
                        const PaintState& state = {});  // draw + save

    int width() const;
    int height() const;
    std::array<std::uint8_t, 4> pixel(int x, int yFromTop) const;   // RGBA; zeros outside
    const SDL_Surface* surface() const { return m_surface.get(); }  // ARGB8888, null before a draw

private:
    bool resize(int width, int height);

    Log& m_log;
    RenderOptions m_options;
    SurfacePtr m_surface;
    std::unique_ptr<SDL_Renderer, RendererDeleter> m_renderer;
    std::unique_ptr<Painter> m_painter;    // tied to m_renderer; made again with it
    std::optional<std::size_t> m_painted;  // the digest of the picture on the surface
};

}  // namespace brisklet
