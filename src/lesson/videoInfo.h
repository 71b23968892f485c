#pragma once
// The sentence list of the lesson video screen: one frame after it starts it reads the lesson
// file, binds it, and makes one row per sentence of the first module from one of two row
// templates (SubObjB for a sentence with an English heading, SubObj otherwise), shading the
// rows alternately. The rows then follow the video on their own (AR_SubCtrl).

#include <cstdint>
#include <string>
#include <string_view>

#include "content/LessonRecords.h"
#include "platform/base/Math.h"
#include "platform/engine/Component.h"

namespace brisklet {

class videoInfo : public ComponentOf<videoInfo> {
public:
    static constexpr std::string_view kTypeName = "videoInfo";
    static constexpr Color kEvenRow{0.9f, 0.9f, 0.9f, 1};
    static constexpr Color kOddRow{0.95f, 0.95f, 0.95f, 1};

    AllLessonInfo nowAllLessonInfo;
    Ref<ScreenObject> SubObj;   // row template for a sentence without an English heading
    Ref<ScreenObject> SubObjB;  // row template for a sentence with one
    Ref<ScreenObject> SubRoot;  // the list's content: rows become its children
    Ref<ScreenObject> AR_LessonScrollbar;
    std::int32_t subCount = 0;
    std::string lessonFile;  // inside the packaged assets; empty: the application's own lesson

    void onStart() override;
    void fields(Fields& f) override;

private:
    Routine buildList();
    std::string lessonSource();
    bool templatesWired();
    void makeRow(const SentenceDO& sentence);
};

}  // namespace brisklet
