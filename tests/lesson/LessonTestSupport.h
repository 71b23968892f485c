#pragma once
// Shared pieces of the sentence list and row tests: lesson files written as JSON under the
// asset root, and the test screen of the media tests with a sentence list in its lesson field:
// Screen (AR_VideoCtrl) > UILessonField (videoInfo) > Viewport > Content > rows.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "lesson/AR_SubCtrl.h"
#include "lesson/videoInfo.h"
#include "media/ARVideoFixture.h"
#include "platform/engine/Layout.h"

namespace brisklet::test {

inline constexpr float kRowHeight = 100;
inline constexpr float kRowSpacing = 4;

// One sentence of a lesson file; an empty heading is left out of the JSON.
inline nlohmann::json sentence(int begin, int end, const std::string& en, const std::string& cht,
                               const std::string& titleEn = {}, const std::string& titleCht = {}) {
    nlohmann::json s = {{"Id", begin},       {"TextEn", en},  {"TextCht", cht},
                        {"MtcBegin", begin}, {"MtcEnd", end}, {"IsFirst", false}};
    if (!titleEn.empty()) s["TitleEn"] = titleEn;
    if (!titleCht.empty()) s["TitleCht"] = titleCht;
    return s;
}

inline std::string lessonText(const std::vector<nlohmann::json>& sentences) {
    nlohmann::json module = {{"Id", "M1"}, {"Sentences", sentences}};
    return nlohmann::json{{"Id", "L1"}, {"Modules", nlohmann::json::array({module})}}.dump();
}

// A row template: background, button, row component and its four texts.
inline ScreenObject* rowTemplate(ScreenObject& templates, const std::string& name) {
    ScreenObject* row = child(templates, name, {0, 0}, {680, kRowHeight});
    row->addComponent<Image>();
    auto* sub = row->addComponent<AR_SubCtrl>();
    row->addComponent<Button>()->binding =
        bindOp(sub, "AR_SubCtrl.quickSeek", &AR_SubCtrl::quickSeek);
    auto text = [&](const std::string& n) {
        ScreenObject* o = child(*row, n, {0, 0}, {640, 40});
        o->addComponent<Text>();
        return o;
    };
    sub->ObjTextEn = text("TextEn");
    sub->ObjTextCht = text("TextCht");
    sub->ObjTextEnTitle = text("TextEnTitle");
    sub->ObjTextChtTitle = text("TextChtTitle");
    return row;
}

struct LessonApp : VideoScreenApp {
    videoInfo* list = nullptr;
    ScreenObject* viewport = nullptr;
    ScreenObject* content = nullptr;

    LessonApp() { fs::create_directories(folder.path() / "assets"); }

    void writeFile(const fs::path& path, const std::string& text) const {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    void writeAsset(const std::string& name, const std::string& text) const {
        writeFile(folder.path() / "assets" / name, text);
    }

    // Starts with a sentence list reading `lessonFile`.
    void startList(const std::string& lessonFile) {
        start("lesson", [this, lessonFile](ScreenObject& screen, AR_VideoCtrl& c) {
            ScreenObject& field = *c.UILessonField;
            list = field.addComponent<videoInfo>();
            list->lessonFile = lessonFile;
            viewport = child(field, "Viewport", {0, 0}, {0, 0});
            viewport->stretchToParent();
            auto* scroll = viewport->addComponent<ScrollViewport>();
            content = child(*viewport, "Content", {0, 0}, {0, 0});
            content->addComponent<VerticalList>()->spacing = kRowSpacing;
            scroll->content = content;
            ScreenObject* templates = child(screen, "Templates", {0, 0}, {680, 0});
            templates->hide();
            list->SubObj = rowTemplate(*templates, "SubObj");
            list->SubObjB = rowTemplate(*templates, "SubObjB");
            list->SubRoot = content;
        });
    }
    // Starts with a lesson of these sentences and runs until the rows are made (the list waits
    // one frame, then for the file) and have started.
    void startWithSentences(const std::vector<nlohmann::json>& sentences) {
        writeAsset("lesson.json", lessonText(sentences));
        startList("lesson.json");
        engine().runFrames(4);
    }

    std::vector<AR_SubCtrl*> rows() { return content->getComponentsInChildren<AR_SubCtrl>(); }
};

inline Color labelColour(const Ref<ScreenObject>& o) { return o->getComponent<Text>()->color; }
inline const std::string& labelText(const Ref<ScreenObject>& o) {
    return o->getComponent<Text>()->text;
}

}  // namespace brisklet::test
