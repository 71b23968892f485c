#pragma once
// Headless scripts: one step a line, run against the engine on the fixed clock.
//
//   frames N                 run N frames
//   wait S                   run frames until S more seconds of running time have passed
//   tap PATH                 tap the button of the object at PATH (shown and interactable)
//   press Component.op [ARG] tap the first shown button bound to that operation (and argument)
//   type PATH TEXT           set an input field's text and fire its edit binding
//   drag PATH VALUE          set a scroll bar's value (0..1) and fire its binding
//   touch X Y | release      the first touch begins at X Y / ends
//   camera ...               handed to the camera service
//   dump FILE                write the state as JSON
//   screenshot FILE          write the current picture as PNG
//
// "#" starts a comment; words may be quoted with "..." (\" and \\ inside). A control step
// (tap, press, type, drag, touch, release) is delivered in the input phase of one frame, which
// the step runs. A step that cannot be carried out stops the script with "FILE:LINE: message";
// so does a number out of its step's range (docs/scripting.md), such as "frames 1e10".

#include <functional>
#include <istream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Result.h"

namespace brisklet {

class Engine;

class ScriptRunner {
public:
    using Words = std::vector<std::string>;
    // A step handler fails with the reason the step could not be carried out.
    using Step = std::function<Result<>(const Words& args)>;

    explicit ScriptRunner(Engine& engine);

    void setStep(const std::string& name,
                 Step step);  // adds or replaces a step (camera, screenshot)
    int run(std::istream& script, const std::string& scriptName);  // 0 when it ran to its end
    const std::string& error() const { return m_error; }           // the failing step's message

    static Result<Words> split(const std::string& line);  // the words of a line

private:
    Result<> runLine(const std::string& line);  // a blank or comment line does nothing
    Result<> runStep(const Words& words);
    Result<> frames(const Words& a);
    Result<> wait(const Words& a);
    Result<> tap(const Words& a);
    Result<> press(const Words& a);
    Result<> type(const Words& a);
    Result<> drag(const Words& a);
    Result<> touch(const Words& a);
    Result<> release(const Words& a);
    Result<> dump(const Words& a);
    void deliver(std::function<void()> input);  // queues it and runs the frame that delivers it
    // Delivers `action` to the widget W of the object at `path`, which must be there and shown,
    // the widget interactable; `what` names W in the errors.
    template <class W, class Action>
    Result<> useWidget(const std::string& path, std::string_view what, Action action);
    template <class W, class Action>
    void deliverTo(W& widget, Action action);  // unless the widget is gone by then

    Engine& m_engine;
    std::map<std::string, Step> m_steps;
    std::string m_error;
};

}  // namespace brisklet
