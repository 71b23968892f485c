#pragma once
// The debug panel: a text label that survives every scene change and collects progress lines,
// newest on top. It shows only in the build named kDebugProductName; elsewhere it exists but
// stays hidden (and then never shortens its text).

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/Widgets.h"

namespace brisklet {

class Engine;

class DebugMsgUI : public ComponentOf<DebugMsgUI> {
public:
    static constexpr std::string_view kTypeName = "DebugMsgUI";
    static constexpr std::string_view kDebugProductName = "Brisklet AR Debug";
    static constexpr std::size_t kLongest = 600;  // characters kept before a cut
    static constexpr std::size_t kCutTo = 599;

    Ref<Text> DebugMsg;  // the panel's own label

    void onStart() override;
    void onFrame() override;
    void fields(Fields& f) override;

    // The shared text (`DebugMsgUI.MyMsg`); both do nothing while no panel has started.
    static void prepend(Engine& engine, std::string_view line);  // a line ending in "\r\n"
    static void clearText(Engine& engine);
};

// The first `count` characters (UTF-8 code points) of `text`; never splits a sequence.
std::string firstCharacters(const std::string& text, std::size_t count);
std::size_t characterCount(std::string_view text);

}  // namespace brisklet
