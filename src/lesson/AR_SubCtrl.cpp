#include "lesson/AR_SubCtrl.h"

#include <algorithm>

#include "app/AppState.h"
#include "media/AR_VideoCtrl.h"
#include "media/LessonMedia.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ScreenObject.h"
#include "platform/engine/Widgets.h"
#include "platform/text/TextMeasure.h"

namespace brisklet {

namespace {

constexpr int kScreenGenerations = 4;  // row > content > viewport > scroll view > screen

ScreenObject* ancestor(ScreenObject& o, int generations) {
    ScreenObject* a = &o;
    for (int i = 0; i < generations && a; ++i) a = a->parent();
    return a;
}

std::string withoutLineFeeds(std::string text) {
    std::erase(text, '\n');
    return text;
}

void setShown(ScreenObject* o, bool shown) {
    if (o) o->setShown(shown);
}

void setColour(ScreenObject* o, Color colour) {
    if (Text* label = o ? o->getComponent<Text>() : nullptr) label->color = colour;
}

}  // namespace

void AR_SubCtrl::onStart() {
    m_state = &engine().require<AppState>();
    m_linesShown.reset();  // a copy sets its own lines
    m_linesCurrent.reset();
    ScreenObject* screen = ancestor(object(), kScreenGenerations);
    if (auto* ctrl = screen ? screen->getComponent<AR_VideoCtrl>() : nullptr) {
        scrMedia = ctrl->scrMedia;
        scrAudio = ctrl->scrAudio;
    } else {
        engine().log().error("AR_SubCtrl on '" + object().path() +
                             "': its fourth ancestor carries no AR_VideoCtrl, so the row has no "
                             "video player to play its sentence");
    }
    feildLength = 0;
    feildTop = 0;
    feildDown = 0;
}

// Rows are many and mostly stay as they were, so the lines are touched only when the caption
// mode or the row's being current changes.
void AR_SubCtrl::onFrame() {
    updateMetrics();
    const auto& shared = m_state->AR_VideoCtrl;
    measureChinese(showsChinese(shared.substate));
    const float t = shared.videoTime;
    const bool current = startTime < t && t < endTime;
    if (m_linesShown != shared.substate || m_linesCurrent != current ||
        (m_englishHeight && m_placedFor != shared.substate)) {
        const Lines lines{ObjTextEn.get(), ObjTextCht.get()};
        showLines(lines, shared.substate);
        placeLines(lines, shared.substate);
        colourLines(lines, current ? kSpokenColor : kRowColor);
        m_linesShown = shared.substate;
        m_linesCurrent = current;
    }
    if (current) {
        writeCaption(*m_state);
        if (lastPlayTime != t) PosSeek();
    }
    lastPlayTime = t;
}

// Recomputed when the viewport's height changes or the row's lines are placed anew; a content
// that grows alone keeps the old greatest offset.
void AR_SubCtrl::updateMetrics() {
    ScreenObject* content = object().parent();
    ScreenObject* viewport = content ? content->parent() : nullptr;
    if (!viewport || !content->hasRect() || !viewport->hasRect()) return;
    const float visible = viewport->size().y;
    if (feildLength == visible) return;
    feildLength = visible;
    feildTop = visible * 0.5f;
    feildDown = feildTop + content->size().y - feildLength;
}

namespace {

std::optional<float> measured(Engine& engine, const ScreenObject* line) {
    const Text* text = line && line->hasRect() ? line->getComponent<Text>() : nullptr;
    if (!text) return std::nullopt;
    const auto height =
        engine.require<TextMeasure>().height(text->text, text->fontSize, line->size().x);
    if (!height) return std::nullopt;
    return *height;
}

}  // namespace

void AR_SubCtrl::fitToText() {
    ScreenObject* english = ObjTextEn.get();
    ScreenObject& row = object();
    m_englishHeight = measured(engine(), english);
    m_chineseHeight = std::nullopt;
    if (!m_englishHeight || !row.hasRect()) {
        m_englishHeight = std::nullopt;
        return;
    }
    // The template's room above the English line is kept above, between and below the lines.
    m_margin =
        std::max(0.0f, row.size().y / 2 - english->anchoredPosition().y - english->size().y / 2);
    m_leastHeight = row.size().y;
    m_placedFor = -1;
    // Placed now, so the list is laid out at its real height before the rows take its metrics.
    const std::int32_t substate = engine().require<AppState>().AR_VideoCtrl.substate;
    measureChinese(showsChinese(substate));
    placeLines({english, ObjTextCht.get()}, substate);
}

namespace {

// Rows of a long lesson would spend seconds laying out Chinese lines that the screen, which
// starts in English only, does not show: a frame lends time to this many of them.
constexpr int kSpareMeasuresPerFrame = 20;

// The measures lent so far in a frame, shared by the rows of one engine.
struct SpareMeasures {
    std::uint64_t frame = 0;
    int left = 0;
};

bool spareMeasure(Engine& engine) {
    auto& spare = engine.sharedState<SpareMeasures>();
    if (spare.frame != engine.frameCount()) {
        spare.frame = engine.frameCount();
        spare.left = kSpareMeasuresPerFrame;
    }
    return spare.left-- > 0;
}

}  // namespace

// Measured when shown, or before in a frame's spare time. A Chinese line that cannot be
// measured leaves the row as it stands.
void AR_SubCtrl::measureChinese(bool shown) {
    if (m_chineseHeight || !m_englishHeight) return;
    if (!shown && !spareMeasure(engine())) return;
    m_chineseHeight = measured(engine(), ObjTextCht.get());
    if (!m_chineseHeight) m_englishHeight = std::nullopt;
}

// Stacks the shown lines from the row's top, each as tall as it is drawn, and sizes the row to
// hold them, never below its template's height (a row is a button); the list lays the rows out
// by their heights.
void AR_SubCtrl::placeLines(const Lines& lines, std::int32_t substate) {
    if (!m_englishHeight || substate < 0 || substate > 2) return;
    if (substate == m_placedFor || !lines.english || !lines.chinese) return;
    const bool english = substate != 2, chinese = showsChinese(substate);
    if (chinese && !m_chineseHeight) return;
    m_placedFor = substate;
    const float englishRoom = english ? *m_englishHeight + m_margin : 0;
    const float height = std::max(
        m_leastHeight, m_margin + englishRoom + (chinese ? *m_chineseHeight + m_margin : 0));
    ScreenObject& row = object();
    row.setSize({row.size().x, height});
    auto place = [&](ScreenObject& line, float top, float lineHeight) {
        line.setSize({line.size().x, lineHeight});
        line.setAnchoredPosition({line.anchoredPosition().x, height / 2 - top - lineHeight / 2});
    };
    place(*lines.english, m_margin, *m_englishHeight);
    if (m_chineseHeight) place(*lines.chinese, m_margin + englishRoom, *m_chineseHeight);
    feildLength = 0;  // the list's height changes with the rows: its metrics are taken again
}

// Modes other than 0 (both), 1 (English) and 2 (Chinese) leave the lines as they are.
void AR_SubCtrl::showLines(const Lines& lines, std::int32_t substate) {
    if (substate < 0 || substate > 2) return;
    setShown(lines.english, substate != 2);
    setShown(lines.chinese, substate != 1);
}

void AR_SubCtrl::colourLines(const Lines& lines, Color colour) {
    setColour(lines.english, colour);
    setColour(lines.chinese, colour);
}

// Only line feeds go: the carriage returns of a heading form stay in the caption.
void AR_SubCtrl::writeCaption(AppState& state) const {
    auto& shared = state.AR_VideoCtrl;
    switch (shared.substate) {
        case 0:
            shared.fullScreenSub =
                withoutLineFeeds(TxtTextEn) + "\r\n" + withoutLineFeeds(TxtTextCht);
            break;
        case 1:
            shared.fullScreenSub = withoutLineFeeds(TxtTextEn);
            break;
        case 2:
            shared.fullScreenSub = withoutLineFeeds(TxtTextCht);
            break;
        default:
            break;
    }
}

// Brings the row's top edge to the viewport's top edge when the row sticks out, but never
// scrolls the content past its greatest offset.
void AR_SubCtrl::PosSeek() {
    ScreenObject& row = object();
    ScreenObject* content = row.parent();
    if (!content || !content->hasRect() || !row.hasRect()) return;
    const float height = row.size().y;
    const float centre = row.anchoredPosition().y;
    const Vec2 offset = content->anchoredPosition();
    const float topDepth = -height / 2 - centre;    // below the content's top edge
    const float bottomDepth = height / 2 - centre;  // likewise
    const bool sticksOutBelow = bottomDepth > feildLength + (offset.y - feildTop);
    const bool sticksOutAbove = topDepth < offset.y - feildTop;
    if (!sticksOutBelow && !sticksOutAbove) return;
    const float wanted = topDepth + feildTop;
    content->setAnchoredPosition({offset.x, wanted < feildDown ? wanted : feildDown});
}

void AR_SubCtrl::quickSeek() {
    if (LessonMedia media{scrMedia.get(), scrAudio.get()}; media.ready()) {
        media.seek(static_cast<int>(startTime * 1000.0f));
        if (Result<> played = media.play(); !played)
            engine().log().error("AR_SubCtrl: " + played.error());
    }
    engine().require<AppState>().AR_VideoCtrl.stopTime = endTime;
}

void AR_SubCtrl::fields(Fields& f) {
    f.ref("ObjTextEn", ObjTextEn);
    f.ref("ObjTextCht", ObjTextCht);
    f.ref("ObjTextEnTitle", ObjTextEnTitle);
    f.ref("ObjTextChtTitle", ObjTextChtTitle);
    f.value("TxtTextEn", TxtTextEn);
    f.value("TxtTextCht", TxtTextCht);
    f.value("startTime", startTime);
    f.value("endTime", endTime);
    f.ref("scrMedia", scrMedia);
    if (scrAudio) f.ref("scrAudio", scrAudio);
    f.value("feildTop", feildTop);
    f.value("feildDown", feildDown);
    f.value("feildLength", feildLength);
    f.value("lastPlayTime", lastPlayTime);
}

}  // namespace brisklet
