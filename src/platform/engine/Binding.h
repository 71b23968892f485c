#pragma once
// A control's bound operation: the operation's name as the app calls it ("LoginUI.doLogin"),
// its argument as the scene gives it, the component it acts on, and the call itself. The call
// takes the target and the control that fired, so a copy of a template only has to remap the
// target reference to act on the copied component.

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/engine/Ref.h"

namespace brisklet {

class Component;

struct Binding {
    std::string operation;    // empty: not bound
    nlohmann::json argument;  // null when the operation takes none
    Ref<Component> target;
    std::function<void(Component& target, Component& sender)> call;

    bool bound() const { return !operation.empty() && call; }
    void fire(Component& sender) const;  // calls the operation when its target is alive
};

}  // namespace brisklet

namespace brisklet {

// Binds an operation without arguments: bindOp(this, "LoginUI.sendUserData",
// &LoginUI::sendUserData).
template <class T>
Binding bindOp(T* target, std::string operation, void (T::*fn)()) {
    return {std::move(operation), nullptr, Ref<Component>(target),
            [fn](Component& t, Component&) { (static_cast<T&>(t).*fn)(); }};
}

// Binds an operation with the argument the scene gives the control ("B1", 3, 0.5).
template <class T, class A>
Binding bindOp(T* target, std::string operation, void (T::*fn)(A), nlohmann::json argument) {
    using Arg = std::decay_t<A>;
    Arg value = argument.get<Arg>();
    return {std::move(operation), std::move(argument), Ref<Component>(target),
            [fn, value](Component& t, Component&) { (static_cast<T&>(t).*fn)(value); }};
}

// Binds an operation that takes the control that fired (an input field, a scroll bar).
template <class T, class Sender>
Binding bindSender(T* target, std::string operation, void (T::*fn)(Sender&)) {
    return {
        std::move(operation), nullptr, Ref<Component>(target),
        [fn](Component& t, Component& s) { (static_cast<T&>(t).*fn)(static_cast<Sender&>(s)); }};
}

}  // namespace brisklet
