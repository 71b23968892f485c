#pragma once
// The widgets: components the drawing shows and the learner touches. They dump their fields
// flat (beside "type") rather than nested under "fields".

#include <optional>
#include <string>

#include "platform/base/Math.h"
#include "platform/base/Texture.h"
#include "platform/engine/Binding.h"
#include "platform/engine/Component.h"
#include "platform/engine/ScreenObject.h"

namespace brisklet {

template <class Derived>
class Widget : public ComponentOf<Derived> {
public:
    Component::DumpStyle dumpStyle() const override { return Component::DumpStyle::Flat; }
};

enum class TextAlign {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text : public Widget<Text> {
public:
    static constexpr std::string_view kTypeName = "Text";
    std::string text;
    Color color = Color::black();
    int fontSize = 40;
    TextAlign alignment = TextAlign::MiddleCenter;
    bool bold = false;
    void fields(Fields& f) override;
};

enum class FillMethod { None, Horizontal, Vertical };

class Image : public Widget<Image> {
public:
    static constexpr std::string_view kTypeName = "Image";
    Color color = Color::white();
    std::string icon;      // a named picture of the app's icon set; empty for a plain rectangle
    TexturePtr sprite;     // a picture of its own, drawn instead of the icon
    float fillAmount = 1;  // 0..1 of the rectangle drawn, for progress bars
    FillMethod fillMethod = FillMethod::None;
    void fields(Fields& f) override;
};

class RawImage : public Widget<RawImage> {
public:
    static constexpr std::string_view kTypeName = "RawImage";
    TexturePtr texture;
    Color color = Color::white();
    void fields(Fields& f) override;
};

class Button : public Widget<Button> {
public:
    static constexpr std::string_view kTypeName = "Button";
    bool interactable = true;
    bool back = false;  // the screen's or panel's Back or Close: the Escape key taps it
    // The current one of a choice: not interactable for that reason, so it is drawn at full
    // contrast with a tick rather than greyed.
    bool chosen = false;
    Binding binding;
    bool tap();  // fires the binding when shown, enabled and interactable; true if it did
    void fields(Fields& f) override;
};

class InputField : public Widget<InputField> {
public:
    static constexpr std::string_view kTypeName = "InputField";
    enum class Content { Standard, Password };
    std::string text;
    std::string placeholder;
    Content content =
        Content::Standard;  // a password field's text is drawn as dots and never dumped
    bool interactable = true;
    Binding binding;                 // fired with this field after every edit
    void edit(std::string newText);  // sets the text and fires the binding
    void fields(Fields& f) override;
};

class Scrollbar : public Widget<Scrollbar> {
public:
    static constexpr std::string_view kTypeName = "Scrollbar";
    enum class Direction { LeftToRight, BottomToTop, TopToBottom };
    Direction direction = Direction::LeftToRight;
    float handleSize = 0.1f;    // the handle's share of the bar's length
    float handleAcross = 1.0f;  // and of its breadth, centred: a thumb smaller than its touch area
    bool interactable = true;
    Binding binding;  // fired with this scroll bar when the value changes
    float value() const { return m_value; }
    void setValue(float v);  // kept in 0..1; fires the binding on a change
    void setValueWithoutNotify(float v);
    void fields(Fields& f) override;

private:
    float m_value = 0;
};

// Draws the object's surface with a texture (a media surface, a page).
class Renderer : public Widget<Renderer> {
public:
    static constexpr std::string_view kTypeName = "Renderer";
    TexturePtr mainTexture;
    Color color = Color::white();
    void fields(Fields& f) override;
};

// Marks the object as touchable in the AR view; only its enabled flag matters.
class Collider : public Widget<Collider> {
public:
    static constexpr std::string_view kTypeName = "Collider";
    void fields(Fields& f) override;
};

// A top-level user interface: the engine keeps its rectangle the size of the screen, with the
// lower-left corner at the world origin, so world x and y are screen pixels.
class Canvas : public Widget<Canvas> {
public:
    static constexpr std::string_view kTypeName = "Canvas";
    int sortOrder = 0;  // higher draws on top
    void fit(int screenWidth, int screenHeight);
    void onCreate() override;
    void fields(Fields& f) override;
};

}  // namespace brisklet
