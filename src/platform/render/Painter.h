#pragma once
// Draws a scene into an SDL renderer as the phone's screen shows it: the AR view (ArView.h)
// behind everything, then the interface objects in drawing order (DrawOrder.h), each object's
// widgets in the order they were added. The AR view is written straight into the renderer's
// frame buffer (ArPixels.h), from the pictures as they are: the camera picture scaled to the
// screen but where an opaque page will cover it, and each page's media warped onto the rows and
// spans the page covers. Owns the renderer's copies of textures, text pictures and icon files: a
// copy is kept while it is drawn and dropped after the first paint that does not draw it (a text
// picture after some seconds of paints, so a row scrolled away and back or a line that turned red
// and back is not set again); a texture whose version grew is uploaded again. Icons are drawn
// from their SVG files at the size they take on screen. Bad input (an empty texture, an unknown
// icon) is logged once and skipped.

#include <array>
#include <memory>
#include <opencv2/core/mat.hpp>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/base/Math.h"
#include "platform/base/Texture.h"
#include "platform/render/ArView.h"
#include "platform/render/DrawOrder.h"
#include "platform/render/Icons.h"
#include "platform/text/FontLibrary.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace brisklet {

class Engine;
class Image;
class InputField;
class Button;
class Log;
class Renderer;
class Scrollbar;
class Text;

struct RenderOptions {
    std::string assetRoot{};   // icons are read from its icons folder (Icons.h)
    std::string fontFolder{};  // empty: the system's fonts; a folder: only the fonts under it
};

struct PaintState {
    const InputField* focused = nullptr;  // the field that takes typing shows a caret
    const Button* pressed = nullptr;      // the button held down looks pressed in
    ArView ar{};                          // drawn behind every canvas
};

// The part of a frame that a turned copy can draw: a turn (radians, counter-clockwise) and a
// scale along the object's own axes (a negative y mirrors).
struct Turn {
    float angle = 0;
    Vec2 scale{1, 1};
};

struct TextureDeleter {
    void operator()(SDL_Texture* t) const;
};
using SdlTexturePtr = std::unique_ptr<SDL_Texture, TextureDeleter>;

class Painter {
public:
    // Draws into `renderer`, a software renderer whose frame buffer is `target`.
    Painter(SDL_Renderer* renderer, SDL_Surface* target, Log& log, RenderOptions options);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    void paint(const Engine& engine, const PaintState& state = {});  // the whole screen, from empty
    // A digest of everything a paint reads: the screen, each drawn object's placement and
    // widgets, and the versions of the pictures they show (the players' and the camera's among
    // them). Equal digests paint equal pictures, so a window need not paint again.
    static std::size_t digest(const Engine& engine, const PaintState& state = {});

private:
    struct Picture {  // no member initialisers, so `= {}` may stand as a default argument
        SDL_Texture* texture;
        int width, height;
        bool opaque;  // every texel's alpha is full, so it may be copied without blending
    };
    struct Upload {
        std::weak_ptr<Texture> source;
        SdlTexturePtr texture;
        std::uint64_t version = 0;
        int width = 0, height = 0;
        bool opaque = false;
        bool used = false;
    };
    // A media picture in the frame buffer's byte order, tinted by its surface's colour: made
    // once per picture and colour.
    struct WarpSource {
        std::weak_ptr<Texture> source;
        std::uint64_t version = 0;
        Color color;
        cv::Mat bgra;
        bool opaque = false;
        bool used = false;
    };
    struct TextPicture {
        SdlTexturePtr texture;
        int width = 0, height = 0;
        bool used = false;
        int unseen = 0;  // paints in a row that did not draw it
    };

    using Corners = std::array<cv::Point2f, 4>;  // a page's, in screen pixels from the top left

    bool drawArView(const ArView& ar);  // false: no camera picture, nothing drawn
    // The camera picture over the screen but for the rows' `covered` parts.
    void drawCamera(const TexturePtr& camera, float scale, Vec2 offset,
                    const std::vector<cv::Range>& covered, cv::Mat& screen);
    std::optional<Corners> pageCorners(const std::array<Vec2, 4>& quad);  // none: logged
    void drawWarped(const Corners& corners, const WarpSource& source, cv::Mat& screen);
    void drawObject(const DrawItem& item, const PaintState& state);
    void drawImage(const DrawItem& item, const Image& image, Color color);
    void drawTextured(const DrawItem& item, const TexturePtr& texture, Color color);
    void drawText(const DrawItem& item, const Text& text, Color color);
    void drawInputField(const DrawItem& item, const InputField& field, bool focused);
    void drawScrollbar(const DrawItem& item, const Scrollbar& bar);
    void drawChosenTick(const DrawItem& item);

    // Primitives: parts of an item's rectangle in its local coordinates.
    void fill(const DrawItem& item, LocalRect area, Color color, const Picture& picture = {});
    void copy(const DrawItem& item, LocalRect area, Color color, const Picture& picture,
              const Turn& turn);
    // Draws text in `area` (aligned by the shares: 0 left/bottom, 1 right/top); returns its box.
    LocalRect placeText(const DrawItem& item, const std::string& text, TextStyle style,
                        LocalRect area, Vec2 share, Color color);
    void setClip(const std::optional<ScreenBox>& box);

    bool usable(const Texture& texture);  // the right number of bytes for its size (else logged)
    cv::Mat frameBuffer();                // what has been drawn so far, to draw into directly
    const WarpSource& warpSource(const TexturePtr& texture, Color color);
    const WarpSource& source(const Renderer& surface);  // its picture, or its colour
    Picture upload(const TexturePtr& texture);
    Picture textPicture(const std::string& text, const TextStyle& style);
    void reportOnce(const std::string& message);
    void sweep();

    SDL_Renderer* m_renderer;
    SDL_Surface* m_target;
    Log& m_log;
    RenderOptions m_options;
    FontLibrary m_fonts;
    IconSet m_icons;
    float m_screenWidth = 0, m_screenHeight = 0;
    std::unordered_map<const Texture*, Upload> m_uploads;
    std::unordered_map<const Texture*, WarpSource> m_warpSources;
    TexturePtr m_plain;  // one white texel: a surface without a picture shows its colour
    std::unordered_map<std::string, TextPicture> m_texts;
    std::set<std::string> m_reported;
};

}  // namespace brisklet
