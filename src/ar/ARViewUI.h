#pragma once
// The buttons that cover the AR view with the lesson panel or a question panel and uncover it
// again. The overlay lock (`ARViewUI.UIAniLock`) lets only one such panel be open; it and the
// player lock (`ARViewUI.UIARPlayerLock`) are app state, so they outlive the scene.

#include "platform/base/Math.h"
#include "platform/engine/Component.h"

namespace brisklet {

class ARViewUI : public ComponentOf<ARViewUI> {
public:
    static constexpr std::string_view kTypeName = "ARViewUI";
    static constexpr Vec2 kLessonPlace{1280, -560};  // NowLesson's anchored position when called

    Ref<ScreenObject> LessonCloudBtn;
    Ref<ScreenObject> BackARBtn;
    Ref<ScreenObject> ARCamera;
    Ref<ScreenObject> NowLesson;

    void onStart() override;
    void callLesson();
    void callQuestion(ScreenObject* NowVideo);  // NowVideo: the question panel template
    void closeQuestion();
    void assignBtn(ScreenObject* NowUrlBtn);
    void backAR();
    void fields(Fields& f) override;

private:
    bool& overlayLock() const;
    void coverView();
};

}  // namespace brisklet
