#include "media/AR_VideoCtrl.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "app/AppState.h"
#include "app/SceneNames.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ScreenObject.h"
#include "platform/engine/Widgets.h"
#include "platform/text/TextMeasure.h"

namespace brisklet {

namespace {

constexpr float kHiddenButtonScale = 0.00001f;  // also marks the full-screen layout
// Each control a touch target on the turned screen too.
constexpr float kFullScreenControlsScale = 2;

Vec3 uniform(float s) { return {s, s, s}; }

template <class W>
W* widget(const Ref<ScreenObject>& o) {
    return o ? o->getComponent<W>() : nullptr;
}

void placeRect(const Ref<ScreenObject>& o, Vec2 position) {
    if (o && o->hasRect()) o->setAnchoredPosition(position);
}

void sizeRect(const Ref<ScreenObject>& o, Vec2 size) {
    if (o && o->hasRect()) o->setSize(size);
}

void scale(const Ref<ScreenObject>& o, float s) {
    if (o) o->setLocalScale(uniform(s));
}

// Puts `o`, scaled by `s`, centred on the upper edge of its parent and outside it, whatever its
// anchors and pivot.
void placeOnTop(ScreenObject& o, float s) {
    const ScreenObject& parent = *o.parent();
    const Vec2 size = o.size() * s, pivot = o.pivot();
    const Vec2 area = parent.size(), origin = parent.pivot();
    o.setLocalScale(uniform(s));
    o.setLocalPosition({(0.5f - origin.x) * area.x + (pivot.x - 0.5f) * size.x,
                        (1 - origin.y) * area.y + pivot.y * size.y, o.localPosition().z});
}

// The full-screen caption reads as one line: each run of line breaks (between the two
// languages, after a heading) becomes one space.
std::string oneLine(const std::string& text) {
    std::string out;
    bool gap = false;
    for (char c : text) {
        if (c == '\r' || c == '\n') {
            gap = true;
            continue;
        }
        if (gap && !out.empty()) out += ' ';
        gap = false;
        out += c;
    }
    return out;
}

// How many of the screen's pixels one of `o`'s units takes.
float screenScale(const ScreenObject& o) {
    float s = 1;
    for (const ScreenObject* p = &o; p; p = p->parent()) s *= p->localScale().x;
    return s;
}

}  // namespace

void AR_VideoCtrl::onStart() {
    engine().setSleepTimeout(SleepTimeout::NeverSleep);
    auto& shared = engine().require<AppState>().AR_VideoCtrl;
    shared.videoTime = 0;
    isplay = false;
    shared.stopTime = 0;
    shared.substate = 1;
    isFullscreen = false;
    if (VideoPlayer* player = scrMedia.get()) {
        // One listener per screen: a copy of the screen may share the player, and the
        // listeners of screens that are gone are dropped here.
        auto& listeners = player->endListeners;
        std::erase_if(listeners,
                      [this](const Binding& b) { return !b.target || b.target == this; });
        listeners.push_back(bindOp(this, "AR_VideoCtrl.OnEnd", &AR_VideoCtrl::OnEnd));
    } else if (!scrAudio) {
        engine().log().error("AR_VideoCtrl on '" + object().path() + "': no video player is wired");
    }
    media().pause();
    if (engine().sceneName() != scenes::kCameraHint && UIVideo) {
        UIVideo->setRotation(Quat{});
        UIVideo->setLocalScale(uniform(1));
    }
}

void AR_VideoCtrl::onFrame() {
    auto& shared = engine().require<AppState>().AR_VideoCtrl;
    LessonMedia playing = media();
    videoDuration = static_cast<float>(playing.durationMs()) / 1000.0f;
    shared.videoTime = static_cast<float>(playing.positionMs()) / 1000.0f;
    showCaption();
    if (shared.stopTime != 0 && shared.stopTime <= shared.videoTime) {
        shared.stopTime = 0;
        playing.pause();
    }
}

// The caption stays only while a row keeps writing it: it is emptied once shown. It is fitted
// only when the text changes.
void AR_VideoCtrl::showCaption() {
    auto& caption = engine().require<AppState>().AR_VideoCtrl.fullScreenSub;
    Text* label = widget<Text>(fullScreenSubObj);
    Image* background = widget<Image>(fullScreenSubBGObj);
    if (isFullscreen) {
        std::string text = oneLine(join(caption));
        if (background) background->setEnabled(!text.empty());
        // Fitted again when the text changes, or the screen's scale (the screen turning).
        const float scale = fullScreenSubObj ? screenScale(*fullScreenSubObj) : 1;
        if (label && (label->text != text || scale != m_captionScale)) {
            label->text = std::move(text);
            m_captionScale = scale;
            if (!label->text.empty()) fitCaption(*label);
        }
        caption = std::string();
    } else {
        if (label) label->text.clear();
        if (background) background->setEnabled(false);
    }
}

// The caption reads at 14 sp or more on the screen, wrapped to two lines before its font
// shrinks below the largest size (and to more only past 14 sp), on a strip that hugs the text:
// as wide as its lines, within the room the scene gave the strip, and grown upwards from the
// strip's lower edge, so it covers no more of the video than it must.
void AR_VideoCtrl::fitCaption(Text& label) {
    ScreenObject* strip = fullScreenSubBGObj.get();
    if (!strip || !strip->hasRect() || !fullScreenSubObj->hasRect()) return;
    if (!m_captionRoom)
        m_captionRoom = CaptionRoom{strip->size(), strip->size() - fullScreenSubObj->size(),
                                    strip->anchoredPosition().y - strip->size().y / 2};
    const CaptionRoom& room = *m_captionRoom;
    const float wrap = room.size.x - room.inset.x;
    const int smallest = static_cast<int>(std::ceil(kCaptionSmallestPixels / m_captionScale));
    TextMeasure& measure = engine().require<TextMeasure>();
    label.fontSize = fittingPixelSize(measure, label.text, wrap, kCaptionLines,
                                      std::max(kCaptionFontSize, smallest), smallest);
    const Result<TextSize> set = measure.measure(label.text, label.fontSize, wrap);
    if (!set) return;  // no fonts: nothing is drawn
    // A pixel to spare, so that the drawing breaks the lines where they were measured.
    const Vec2 text{std::min(set->width + 1, wrap), set->height};
    strip->setSize(text + room.inset);
    strip->setAnchoredPosition({strip->anchoredPosition().x, room.bottom + strip->size().y / 2});
    fullScreenSubObj->setSize(text);
}

void AR_VideoCtrl::onLateFrame() {
    // With no duration yet the bar stays at the start rather than taking 0 / 0. The seek bar's
    // thumb follows too, without seeking.
    if (Scrollbar* bar = widget<Scrollbar>(Timeline)) {
        const float time = engine().require<AppState>().AR_VideoCtrl.videoTime;
        bar->setValue(videoDuration > 0 ? time / videoDuration : 0);
        if (Scrollbar* seek = widget<Scrollbar>(TimelineCtrl))
            seek->setValueWithoutNotify(bar->value());
    }
}

// Whichever way the learner leaves the screen (Back, Escape, a scene change), the menu under it
// must not stay turned.
void AR_VideoCtrl::onDestroy() {
    if (isFullscreen) leaveFullScreen();
}

void AR_VideoCtrl::OnEnd() { m_bFinish = true; }

void AR_VideoCtrl::play() {
    LessonMedia playing = media();
    if (!playing.ready()) return;
    if (Result<> played = playing.play(); !played)
        engine().log().error("AR_VideoCtrl: " + played.error());
}

void AR_VideoCtrl::playVideo() {
    engine().require<AppState>().AR_VideoCtrl.stopTime = 0;
    play();
}

void AR_VideoCtrl::pauseVideo() {
    engine().require<AppState>().AR_VideoCtrl.stopTime = 0;
    media().pause();
}

void AR_VideoCtrl::ccState() {
    static constexpr std::int32_t kNext[] = {1, 2, 0};
    auto& substate = engine().require<AppState>().AR_VideoCtrl.substate;
    if (substate >= 0 && substate < 3) substate = kNext[substate];
    startRoutine(Resetbar());
}

void AR_VideoCtrl::seekTime() {
    engine().require<AppState>().AR_VideoCtrl.stopTime = 0;
    Scrollbar* bar = widget<Scrollbar>(TimelineCtrl);
    if (!bar) return;
    LessonMedia playing = media();
    playing.seek(static_cast<int>(bar->value() * static_cast<float>(playing.durationMs())));
}

void AR_VideoCtrl::hideVideo() {
    if (!UIVideo || !UIVideo->hasRect()) return;
    const float y = UIVideo->anchoredPosition().y;
    const AreaLayout* next = y == kVideoShown.video.y    ? &kVideoHidden
                             : y == kVideoHidden.video.y ? &kVideoShown
                                                         : nullptr;
    if (!next) return;
    placeRect(UIVideo, next->video);
    placeRect(UICtrlRoot, next->controls);
    placeRect(UILessonField, next->list);
    sizeRect(UILessonField, next->listSize);
    startRoutine(Resetbar());
}

void AR_VideoCtrl::fullScreen() {
    if (UIHideButton && UIHideButton->localScale() == uniform(1))
        enterFullScreen();
    else
        leaveFullScreen();
}

// The video fills the turned screen: as high as the screen's area and as wide as that area
// becomes once the screen turns (it turns at the start of the next frame, so the upright
// pixels are read here). The caption lies over its lower edge; the controls sit in a row above
// it, over no picture.
void AR_VideoCtrl::enterFullScreen() {
    if (UIVideo && UIVideo->hasRect() && UICtrlRoot && UICtrlRoot->hasRect())
        m_normalPlacement =
            Placement{UIVideo->anchoredPosition(), UIVideo->size(), UICtrlRoot->anchoredPosition(),
                      UIVideo->localScale(), UICtrlRoot->localScale()};
    scale(UIHideButton, kHiddenButtonScale);
    if (ScreenObject* area = UIVideo ? UIVideo->parent() : nullptr; area && area->hasRect()) {
        const float turnedAspect = static_cast<float>(engine().screenHeight()) /
                                   static_cast<float>(engine().screenWidth());
        placeRect(UIVideo, {0, 0});
        sizeRect(UIVideo, {area->size().y * turnedAspect, area->size().y});
        scale(UIVideo, 1);
    }
    if (UICtrlRoot && UICtrlRoot->hasRect() && UICtrlRoot->parent() &&
        UICtrlRoot->parent()->hasRect())
        placeOnTop(*UICtrlRoot, kFullScreenControlsScale);
    engine().setOrientation(Orientation::LandscapeLeft);
    isFullscreen = true;
}

void AR_VideoCtrl::leaveFullScreen() {
    engine().setOrientation(Orientation::Portrait);
    scale(UIHideButton, 1);
    if (const auto normal = std::exchange(m_normalPlacement, std::nullopt)) {
        placeRect(UIVideo, normal->videoPosition);
        sizeRect(UIVideo, normal->videoSize);
        if (UIVideo) UIVideo->setLocalScale(normal->videoScale);
        placeRect(UICtrlRoot, normal->controlsPosition);
        if (UICtrlRoot) UICtrlRoot->setLocalScale(normal->controlsScale);
    }
    // The caption's strip goes back to the room it was given.
    const auto room = std::exchange(m_captionRoom, std::nullopt);
    if (ScreenObject* strip = fullScreenSubBGObj.get(); room && strip && strip->hasRect()) {
        strip->setSize(room->size);
        strip->setAnchoredPosition({strip->anchoredPosition().x, room->bottom + room->size.y / 2});
        sizeRect(fullScreenSubObj, room->size - room->inset);
    }
    isFullscreen = false;
}

Routine AR_VideoCtrl::Resetbar() {
    if (Scrollbar* bar = widget<Scrollbar>(LessonScrollbar)) bar->setValue(0);
    co_await waitSeconds(0.03);
    if (Scrollbar* bar = widget<Scrollbar>(LessonScrollbar)) bar->setValue(1);
}

void AR_VideoCtrl::fields(Fields& f) {
    f.ref("scrMedia", scrMedia);
    if (scrAudio) f.ref("scrAudio", scrAudio);
    f.value("m_bFinish", m_bFinish);
    f.value("isplay", isplay);
    f.value("videoDuration", videoDuration);
    f.ref("Timeline", Timeline);
    f.ref("TimelineCtrl", TimelineCtrl);
    f.ref("LessonScrollbar", LessonScrollbar);
    f.ref("UILessonField", UILessonField);
    f.ref("UIVideo", UIVideo);
    f.ref("UICtrlRoot", UICtrlRoot);
    f.ref("UIHideButton", UIHideButton);
    f.value("isFullscreen", isFullscreen);
    f.ref("fullScreenSubObj", fullScreenSubObj);
    f.ref("fullScreenSubBGObj", fullScreenSubBGObj);
}

}  // namespace brisklet
