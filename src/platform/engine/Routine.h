#pragma once
// Routines: work that spans frames, written as C++20 coroutines and owned by a component.
//
//   Routine LoginUI::doLogin() {
//       auto fetch = ...;
//       co_await waitFor(fetch);        // resumes after the frame hooks of a later frame
//       co_await waitSeconds(3.0);      // seconds of running time
//       co_await nextFrame();
//       co_await endOfFrame();          // after that frame has been drawn
//   }
//   startRoutine(doLogin());            // runs at once, inside the caller, up to its first wait
//
// A wait never completes inline: waiting on a finished fetch, or for 0 seconds, still resumes
// at the next point of that kind. The routine's frame belongs to its component; destroying the
// component (or its object, or the scene) ends the routine and runs the destructors of its
// locals when the engine frees the component.

#include <coroutine>
#include <exception>
#include <memory>
#include <utility>

#include "platform/base/Waitable.h"

namespace brisklet {

enum class WaitKind { None, NextFrame, Seconds, EndOfFrame, Completion };

struct WaitRequest {
    WaitKind kind = WaitKind::None;
    double seconds = 0;
    std::shared_ptr<const Completion> completion;
};

class [[nodiscard]] Routine {
public:
    struct promise_type {
        WaitRequest wait;
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : m_handle(h) {}
    Routine(Routine&& o) noexcept : m_handle(std::exchange(o.m_handle, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            destroy();
            m_handle = std::exchange(o.m_handle, {});
        }
        return *this;
    }
    ~Routine() { destroy(); }

    bool done() const { return !m_handle || m_handle.done(); }
    void resume() { m_handle.resume(); }
    WaitRequest& wait() { return m_handle.promise().wait; }
    std::exception_ptr error() const { return m_handle ? m_handle.promise().error : nullptr; }

private:
    void destroy() {
        if (m_handle) m_handle.destroy();
        m_handle = {};
    }
    Handle m_handle;
};

// The awaitable of every wait: records the request in the promise; the engine does the rest.
struct WaitAwaiter {
    WaitRequest request;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept { h.promise().wait = std::move(request); }
    void await_resume() const noexcept {}
};

inline WaitAwaiter nextFrame() { return {{WaitKind::NextFrame, 0, nullptr}}; }
inline WaitAwaiter waitSeconds(double s) { return {{WaitKind::Seconds, s, nullptr}}; }
inline WaitAwaiter endOfFrame() { return {{WaitKind::EndOfFrame, 0, nullptr}}; }
inline WaitAwaiter waitFor(std::shared_ptr<const Completion> c) {
    return {{WaitKind::Completion, 0, std::move(c)}};
}

}  // namespace brisklet
