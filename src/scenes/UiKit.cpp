#include "scenes/UiKit.h"

namespace brisklet::ui {

std::shared_ptr<ScreenObject> canvas(const std::string& name, int sortOrder) {
    auto c = ScreenObject::createUI(name, {1080, 1920});
    c->addComponent<Canvas>()->sortOrder = sortOrder;
    return c;
}

ScreenObject* node(ScreenObject& parent, const std::string& name, Vec2 position, Vec2 size) {
    auto o = parent.addChild(ScreenObject::createUI(name, size));
    o->setAnchoredPosition(position);
    return o.get();
}

ScreenObject* fill(ScreenObject& parent, const std::string& name) {
    auto o = parent.addChild(ScreenObject::createUI(name, {0, 0}));
    o->stretchToParent();
    return o.get();
}

ScreenObject* panel(ScreenObject& parent, const std::string& name, Vec2 position, Vec2 size,
                    Color color, const std::string& icon) {
    ScreenObject* o = node(parent, name, position, size);
    auto* image = o->addComponent<Image>();
    image->color = color;
    image->icon = icon;
    return o;
}

ScreenObject* label(ScreenObject& parent, const std::string& name, const std::string& text,
                    Vec2 position, Vec2 size, int fontSize, Color color, TextAlign align) {
    ScreenObject* o = node(parent, name, position, size);
    auto* t = o->addComponent<Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->color = color;
    t->alignment = align;
    return o;
}

ScreenObject* button(ScreenObject& parent, const std::string& name, const std::string& caption,
                     Vec2 position, Vec2 size, Binding binding, Color color, Color textColor) {
    ScreenObject* o = panel(parent, name, position, size, color);
    o->addComponent<Button>()->binding = std::move(binding);
    if (!caption.empty()) {
        ScreenObject* text = label(*o, "Text", caption, {0, 0}, size, style::kBodySize, textColor);
        text->stretchToParent();
    }
    return o;
}

ScreenObject* backButton(ScreenObject& parent, const std::string& name, const std::string& caption,
                         Binding binding, Vec2 position) {
    ScreenObject* o = button(parent, name, caption, position, layout::kHeaderButtonSize,
                             std::move(binding), style::kBackground, style::kAccent);
    o->getComponent<Button>()->back = true;
    return o;
}

void pinTopLeft(ScreenObject& object) {
    object.setAnchors({0, 1}, {0, 1});
    object.setPivot({0, 1});
    object.setAnchoredPosition({layout::kMargin, -layout::kMargin});
}

ScreenObject* inputField(ScreenObject& parent, const std::string& name,
                         const std::string& placeholder, Vec2 position, Vec2 size, Binding binding,
                         InputField::Content content) {
    ScreenObject* o = panel(parent, name, position, size, Color::white());
    auto* field = o->addComponent<InputField>();
    field->placeholder = placeholder;
    field->content = content;
    field->binding = std::move(binding);
    return o;
}

ScreenObject* scrollbar(ScreenObject& parent, const std::string& name, Vec2 position, Vec2 size,
                        Binding binding, Scrollbar::Direction direction) {
    ScreenObject* o = panel(parent, name, position, size, Color::fromBytes(220, 220, 220));
    auto* bar = o->addComponent<Scrollbar>();
    bar->direction = direction;
    bar->binding = std::move(binding);
    return o;
}

}  // namespace brisklet::ui
