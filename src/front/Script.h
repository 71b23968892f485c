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
//
// The runner can go one frame at a time (begin, then advance until it has ended), so that a
// front end whose platform owns the loop (a browser page) runs the script from its own turns;
// run() does the same in one go.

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
    enum class Progress { Running, Ended, Failed };

    explicit ScriptRunner(Engine& engine);

    void setStep(const std::string& name,
                 Step step);  // adds or replaces a step (camera, screenshot); it runs no frame
    int run(std::istream& script, const std::string& scriptName);     // 0 when it ran to its end
    void begin(std::istream& script, const std::string& scriptName);  // reads the whole script
    // Carries out steps up to the next frame and runs it; Ended once every step was carried out,
    // Failed when one could not be (error() says why).
    Progress advance();
    const std::string& error() const { return m_error; }  // the failing step's message

    static Result<Words> split(const std::string& line);  // the words of a line

private:
    // The frames a step runs: `count` of them, and then more until the running time reaches
    // `until`.
    struct Frames {
        explicit Frames(int n = 0, std::optional<double> time = std::nullopt)
            : count(n), until(time) {}
        int count;
        std::optional<double> until;
    };
    using FrameStep = std::function<Result<Frames>(const Words& args)>;

    Result<Frames> runLine(const std::string& line);  // a blank or comment line runs none
    Result<Frames> runStep(const Words& words);
    Result<Frames> frames(const Words& a);
    Result<Frames> wait(const Words& a);
    Result<Frames> tap(const Words& a);
    Result<Frames> press(const Words& a);
    Result<Frames> type(const Words& a);
    Result<Frames> drag(const Words& a);
    Result<Frames> touch(const Words& a);
    Result<Frames> release(const Words& a);
    Result<Frames> dump(const Words& a);
    bool framesDue() const;                       // the current step runs another frame
    Frames deliver(std::function<void()> input);  // queued for the one frame the step runs
    // Delivers `action` to the widget W of the object at `path`, which must be there and shown,
    // the widget interactable; `what` names W in the errors.
    template <class W, class Action>
    Result<Frames> useWidget(const std::string& path, std::string_view what, Action action);
    template <class W, class Action>
    Frames deliverTo(W& widget, Action action);  // unless the widget is gone by then

    Engine& m_engine;
    std::map<std::string, FrameStep> m_steps;
    std::string m_error;
    std::vector<std::string> m_lines;  // the script begun
    std::string m_scriptName;
    std::size_t m_next = 0;  // the line whose step comes next
    Frames m_due;            // what the current step has still to run
};

}  // namespace brisklet
