#pragma once
// The values that live for the whole run of the app and survive scene changes, each under the
// name of the component that owns it. One instance per engine, registered as a service, so a
// test's engine starts from a fresh app state. Texts are absent until written.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/engine/Ref.h"
#include "platform/engine/Widgets.h"

namespace brisklet {

struct AppState {
    struct {
        std::optional<std::string> userId;
        std::optional<std::string> theToken;
    } LoginUI;
    struct {
        std::optional<std::string> ARName;
    } alpha_menu;
    struct {
        bool UIAniLock = false;
        bool UIARPlayerLock = false;
    } ARViewUI;
    struct {
        float videoTime = 0;
        float stopTime = 0;  // 0: no sentence stop armed
        std::int32_t substate = 0;
        std::optional<std::string> fullScreenSub;
    } AR_VideoCtrl;
    struct {
        Ref<Text> MyMsg;  // the debug panel's label; empty until a panel starts
    } DebugMsgUI;
    struct {
        bool isLoad = false;
    } DynamicDataSetLoader;

    nlohmann::json dump() const;  // keyed by owner and value name; secrets hidden
};

// Joins texts where an absent one adds nothing.
inline std::string join(const std::optional<std::string>& text) { return text.value_or(""); }

}  // namespace brisklet
