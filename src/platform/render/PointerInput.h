#pragma once
// A pointer and a keyboard acting on the scene as a finger and the phone's keyboard would.
// A press is a touch (Engine::touchBegin) and reaches the control under it: the topmost object
// that draws or takes touches, found in reverse drawing order, and the first control on it or
// its ancestors. A button is tapped when the pointer is released over it; an input field takes
// the focus and then the typing; a scroll bar follows the pointer while it is held. A press that
// moves is a dragging touch (lists and the map follow it) and no longer taps its button. The
// wheel scrolls the list or map under the pointer; Tab and Shift+Tab move the focus between the
// shown fields, Enter taps the button of the focused field's form and Escape the topmost Back.
// Every control event is queued for the input phase of the next frame, as scripts deliver them.

#include <functional>
#include <string>
#include <string_view>

#include "platform/base/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Widgets.h"

namespace brisklet {

class Engine;

ScreenObject* objectAt(const Engine& engine, Vec2 screen);  // topmost touchable object, or null
float scrollbarValueAt(const Scrollbar& bar, Vec2 screen);  // the value that puts the handle there

class PointerInput {
public:
    explicit PointerInput(Engine& engine) : m_engine(engine) {}

    void press(Vec2 screen);  // screen pixels, origin at the lower left
    void move(Vec2 screen);   // while pressed
    void release(Vec2 screen);
    void wheel(Vec2 screen, float notches);  // positive: away from the learner, up the list
    void typeText(std::string_view utf8);    // appended to the focused field
    void backspace();                        // removes the focused field's last character
    void submit();  // enter: the field lets go of the focus and its form's button is tapped
    void focusNext(bool backwards);  // tab: the next (or previous) shown field takes the focus
    void back();                     // escape: taps the topmost shown Back or Close

    const InputField* focused() const { return m_focus.get(); }
    const Button* pressedButton() const { return m_button.get(); }  // held down, not yet a drag
    bool pressed() const { return m_pressed; }

private:
    void editFocused(std::function<std::string(std::string)> change);

    Engine& m_engine;
    bool m_pressed = false;
    Vec2 m_pressedAt;
    Ref<Button> m_button;       // pressed, tapped if released over it
    Ref<Scrollbar> m_dragging;  // follows the pointer
    Ref<InputField> m_focus;
};

}  // namespace brisklet
