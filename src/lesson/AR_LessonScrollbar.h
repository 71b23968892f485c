#pragma once
// On the sentence list's scroll bar: puts the list at its top when the screen starts.

#include <string_view>

#include "platform/engine/Component.h"

namespace brisklet {

class AR_LessonScrollbar : public ComponentOf<AR_LessonScrollbar> {
public:
    static constexpr std::string_view kTypeName = "AR_LessonScrollbar";

    void onStart() override;
};

}  // namespace brisklet
