#include "scenes/LessonVideoScreen.h"

#include <algorithm>
#include <vector>

#include "lesson/AR_LessonScrollbar.h"
#include "lesson/AR_SubCtrl.h"
#include "lesson/videoInfo.h"
#include "media/AR_VideoCtrl.h"
#include "media/VideoCC.h"
#include "media/VideoFullScreen.h"
#include "media/VideoLayout.h"
#include "platform/engine/Layout.h"
#include "platform/nodes/VideoPlayer.h"
#include "scenes/UiKit.h"

namespace brisklet {

// The strip above the lesson video screen that the scene's header buttons take, and a margin
// below them, measured every frame: the buttons lie in the screen's pixels, so the strip is as
// high as they reach down upright and turned, and the lesson screen scales to what is left.
class HeaderStrip : public ComponentOf<HeaderStrip> {
public:
    static constexpr std::string_view kTypeName = "HeaderStrip";

    std::vector<Ref<ScreenObject>> buttons;

    void onFrame() override { fit(); }
    void fit();
    void fields(Fields& f) override { f.refs("buttons", buttons); }
};

// Draws the video area's picture only while the area lies within the screen's height: hidden,
// the video has moved up out of the screen, where it would lie over the header.
class VideoWithinScreen : public ComponentOf<VideoWithinScreen> {
public:
    static constexpr std::string_view kTypeName = "VideoWithinScreen";

    Ref<ScreenObject> video;

    void onLateFrame() override;
    void fields(Fields& f) override { f.ref("video", video); }
};

namespace {

constexpr float kScreenHeight = 1280;  // layout units
constexpr auto& kShown = AR_VideoCtrl::kVideoShown;
constexpr float kVideoBottom = kShown.video.y - AR_VideoCtrl::kVideoSize.y / 2;

constexpr int kControlFontSize = 22;
// A control's least side in layout units: a touch target on the upright screen below a header
// no taller than the kit's.
constexpr float kControlSide = 100;
// The positions leave less than a control's height between the video's lower edge and the list,
// so the control row and the list hang lower than their positions say (their anchors lie below
// the screen's centre): the row just under the video, the list just under the row. Hiding the
// video moves all three alike, so they keep clear of each other in both layouts.
constexpr float kControlsDrop = kShown.controls.y - kVideoBottom;
constexpr float kListDrop = kControlSide - (kVideoBottom - kShown.list.y);
static_assert(kControlsDrop >= 0 && kListDrop >= kControlsDrop);
// Tall enough for the shown video's top and the dropped list's bottom, the screen centred.
constexpr float kLaidOutHeight =
    2 * std::max({kScreenHeight / 2, kShown.video.y + AR_VideoCtrl::kVideoSize.y / 2,
                  kShown.listSize.y - kShown.list.y + kListDrop});
static_assert(kControlSide * (1920 - ui::layout::kHeaderHeight) / kLaidOutHeight >=
              ui::layout::kTouchTarget);
constexpr float kListScrollbarWidth = 18;
constexpr float kRowTextWidth = 640;
constexpr int kRowFontSize = 26;
constexpr Color kHeading = ui::style::kAccent;
constexpr float kCaptionButtonWidth = 120;  // holds the longest mode's caption
// The seek bar between Pause and CC: its track, and its thumb's side, as tall as the video
// overlay's on the upright screen.
constexpr float kSeekWidth = 150, kSeekTrackHeight = 24, kSeekThumb = 48;

// Anchors `o` `drop` layout units below the screen's centre.
void hangLower(ScreenObject& o, float drop) {
    const Vec2 anchor{0.5f, 0.5f - drop / kLaidOutHeight};
    o.setAnchors(anchor, anchor);
}

// A text of a row, upper-left aligned.
ScreenObject* rowText(ScreenObject& row, const std::string& name, Vec2 position, Vec2 size) {
    return ui::label(row, name, "", position, size, kRowFontSize, Color::black(),
                     TextAlign::UpperLeft);
}

// A heading label over the first line of its text, in the same font and place, so the heading
// line of the text shows in the heading colour; it hides with its text.
ScreenObject* headingOver(ScreenObject& text, const std::string& name) {
    ScreenObject* o =
        ui::label(text, name, "", {0, 0}, {0, 0}, kRowFontSize, kHeading, TextAlign::UpperLeft);
    o->stretchToParent();
    return o;
}

// A row template: its background, the button that plays its sentence, and the four texts. The
// English lines take the upper part, the Chinese the lower.
ScreenObject* rowTemplate(ScreenObject& templates, const std::string& name, float height,
                          float englishHeight) {
    ScreenObject* row = ui::panel(templates, name, {0, 0}, {680, height}, Color::white());
    auto* sub = row->addComponent<AR_SubCtrl>();
    row->addComponent<Button>()->binding =
        bindOp(sub, "AR_SubCtrl.quickSeek", &AR_SubCtrl::quickSeek);
    const float margin = 10;
    const float chineseHeight = height - englishHeight - 3 * margin;
    ScreenObject* english = rowText(*row, "TextEn", {0, height / 2 - margin - englishHeight / 2},
                                    {kRowTextWidth, englishHeight});
    ScreenObject* chinese = rowText(*row, "TextCht", {0, -height / 2 + margin + chineseHeight / 2},
                                    {kRowTextWidth, chineseHeight});
    sub->ObjTextEn = english;
    sub->ObjTextCht = chinese;
    sub->ObjTextEnTitle = headingOver(*english, "TextEnTitle");
    sub->ObjTextChtTitle = headingOver(*chinese, "TextChtTitle");
    return row;
}

// The sentence list: scroll view > viewport > content, with its scroll bar, and the templates.
videoInfo* buildSentenceList(ScreenObject& screen, AR_VideoCtrl& ctrl, const std::string& file) {
    const auto& layout = AR_VideoCtrl::kVideoShown;
    ScreenObject* field = ui::panel(screen, "UILessonField", layout.list, layout.listSize);
    field->setPivot({0.5f, 1});  // hangs from its anchored position
    hangLower(*field, kListDrop);
    auto* list = field->addComponent<videoInfo>();
    list->lessonFile = file;

    ScreenObject* viewport = ui::fill(*field, "Viewport");
    viewport->setOffsetMax({-kListScrollbarWidth - 4, 0});
    auto* scroll = viewport->addComponent<ScrollViewport>();
    ScreenObject* content = ui::node(*viewport, "Content", {0, 0}, {0, 0});
    content->addComponent<VerticalList>()->spacing = 4;
    scroll->content = content;

    ScreenObject* bar =
        ui::scrollbar(*field, "LessonScrollbar", {0, 0}, {kListScrollbarWidth, 0},
                      bindSender(scroll, "ScrollViewport.scrollTo", &ScrollViewport::scrollTo),
                      Scrollbar::Direction::BottomToTop);
    bar->setAnchors({1, 0}, {1, 1});
    bar->setPivot({1, 0.5f});
    bar->addComponent<AR_LessonScrollbar>();
    scroll->scrollbar = bar->getComponent<Scrollbar>();

    ScreenObject* templates = ui::node(screen, "Templates", {0, 0}, {680, 0});
    templates->hide();  // the templates never run; their copies do
    list->SubObj = rowTemplate(*templates, "SubObj", 150, 60);
    list->SubObjB = rowTemplate(*templates, "SubObjB", 240, 120);
    list->SubRoot = content;
    list->AR_LessonScrollbar = bar;
    ctrl.LessonScrollbar = bar;
    ctrl.UILessonField = field;
    return list;
}

VideoPlayer* buildVideoArea(ScreenObject& screen, AR_VideoCtrl& ctrl, VideoPlayer* given,
                            AudioSource* sound) {
    ScreenObject* video =
        ui::node(screen, "UIVideo", AR_VideoCtrl::kVideoShown.video, AR_VideoCtrl::kVideoSize);
    video->addComponent<RawImage>();
    ctrl.UIVideo = video;
    ctrl.scrAudio = sound;
    VideoPlayer* player = given;
    if (!player && !sound) {
        player = video->addComponent<VideoPlayer>();
        player->outputSurfaces.emplace_back(video);
    }
    ctrl.scrMedia = player;
    return player;
}

// The caption's strip: the room it may take over the video's lower part; the controller fits it
// to each caption, growing it up from its lower edge.
void buildCaption(ScreenObject& screen, AR_VideoCtrl& ctrl) {
    ScreenObject* background =
        ui::panel(screen, "SubtitleBG", {0, -578}, {1800, 110}, ui::style::kShade);
    background->getComponent<Image>()->setEnabled(false);
    ScreenObject* caption = ui::label(*background, "Subtitle", "", {0, 0}, {0, 0},
                                      AR_VideoCtrl::kCaptionFontSize, Color::white());
    caption->stretchToParent();
    caption->setOffsetMin({24, 8});
    caption->setOffsetMax({-24, -8});
    ctrl.fullScreenSubBGObj = background;
    ctrl.fullScreenSubObj = caption;
}

// A button of the control row, centred at x, a touch target high and at least as wide.
ScreenObject* controlButton(ScreenObject& controls, const std::string& name,
                            const std::string& caption, float x, Binding binding,
                            float width = kControlSide) {
    ScreenObject* b =
        ui::button(controls, name, caption, {x, 0}, {width, kControlSide}, std::move(binding));
    b->find("Text")->getComponent<Text>()->fontSize = kControlFontSize;
    return b;
}

// The control row hangs from its top-left corner, so its anchored position is that corner.
// Left to right, 6 units apart: Play, Pause, the seek bar, CC, Full, Hide.
void buildControls(ScreenObject& screen, AR_VideoCtrl& ctrl, VideoLayout& names) {
    ScreenObject* controls =
        ui::node(screen, "UICtrlRoot", AR_VideoCtrl::kVideoShown.controls, {700, kControlSide});
    controls->setPivot({0, 1});
    hangLower(*controls, kControlsDrop);
    AR_VideoCtrl* c = &ctrl;
    ScreenObject* play =
        controlButton(*controls, "Play", "Play", -300,
                      bindOp(c, "AR_VideoCtrl.playVideo", &AR_VideoCtrl::playVideo));
    controlButton(*controls, "Pause", "Pause", -194,
                  bindOp(c, "AR_VideoCtrl.pauseVideo", &AR_VideoCtrl::pauseVideo));
    // The seek bar as the overlay player draws its own: a track, and over it a square thumb
    // that the touch area around the track carries (the track itself shows no handle).
    ScreenObject* timeline =
        ui::scrollbar(*controls, "Timeline", {-63, 0}, {kSeekWidth, kSeekTrackHeight});
    timeline->getComponent<Scrollbar>()->interactable = false;
    timeline->getComponent<Scrollbar>()->handleSize = 0;
    ScreenObject* seek =
        ui::scrollbar(*controls, "TimelineCtrl", {-63, 0}, {kSeekWidth, kControlSide},
                      bindOp(c, "AR_VideoCtrl.seekTime", &AR_VideoCtrl::seekTime));
    seek->getComponent<Image>()->color = Color{1, 1, 1, 0};  // a touch area over the progress bar
    auto* thumb = seek->getComponent<Scrollbar>();
    thumb->handleSize = kSeekThumb / kSeekWidth;
    thumb->handleAcross = kSeekThumb / kControlSide;
    controlButton(*controls, "CC", "CC", 78,
                  bindOp(c, "AR_VideoCtrl.ccState", &AR_VideoCtrl::ccState), kCaptionButtonWidth)
        ->addComponent<VideoCC>();
    controlButton(*controls, "FullScreen", "Full", 194,
                  bindOp(c, "AR_VideoCtrl.fullScreen", &AR_VideoCtrl::fullScreen))
        ->addComponent<VideoFullScreen>();
    ScreenObject* hide =
        controlButton(*controls, "UIHideButton", "Hide", 300,
                      bindOp(c, "AR_VideoCtrl.hideVideo", &AR_VideoCtrl::hideVideo));
    ctrl.Timeline = timeline;
    ctrl.TimelineCtrl = seek;
    ctrl.UICtrlRoot = controls;
    ctrl.UIHideButton = hide;
    names.VideoTimeLine = timeline;
    names.VideoPlayBtn = play;
}

// The lowest and highest y of `o`'s rectangle, in its own space or (scaled, unturned) in its
// parent's.
struct Span {
    float bottom, top;
};

Span ownSpan(const ScreenObject& o) {
    const float bottom = -o.pivot().y * o.size().y;
    return {bottom, bottom + o.size().y};
}

Span spanInParent(const ScreenObject& o) {
    const float height = o.size().y * o.localScale().y;
    const float bottom = o.localPosition().y - o.pivot().y * height;
    return {bottom, bottom + height};
}

// How far below its parent's upper edge `o`'s lower edge lies, in the parent's units.
float reachFromTop(const ScreenObject& o) {
    const ScreenObject* parent = o.parent();
    if (!o.hasRect() || !parent || !parent->hasRect()) return 0;
    return ownSpan(*parent).top - spanInParent(o).bottom;
}

}  // namespace

void HeaderStrip::fit() {
    float reach = 0;
    for (const auto& button : buttons)
        if (button) reach = std::max(reach, reachFromTop(*button));
    if (auto* scaler = getComponent<ReferenceHeightScaler>()) {
        scaler->topInset = reach > 0 ? reach + ui::layout::kMargin : 0;
        scaler->fit();
    }
}

void VideoWithinScreen::onLateFrame() {
    auto* picture = video ? video->getComponent<RawImage>() : nullptr;
    if (!picture || !video->hasRect() || !object().hasRect()) return;
    constexpr float kRounding = 0.5f;
    const Span area = ownSpan(object()), own = spanInParent(*video);
    picture->setEnabled(own.bottom > area.bottom - kRounding && own.top < area.top + kRounding);
}

void keepBelow(ScreenObject& screen, ScreenObject& button) {
    auto* strip = screen.getComponent<HeaderStrip>();
    if (!strip ||
        std::find(strip->buttons.begin(), strip->buttons.end(), &button) != strip->buttons.end())
        return;
    strip->buttons.emplace_back(&button);
    strip->fit();
}

LessonVideoScreen buildLessonVideoScreen(ScreenObject& parent, const std::string& lessonFile,
                                         VideoPlayer* player, AudioSource* sound) {
    // The parent gets the screen's background too, so the header strip hides what lies below.
    parent.addComponent<Image>()->color = ui::style::kBackground;
    ScreenObject* root = ui::panel(parent, "LessonVideoScreen", {0, 0}, {720, kLaidOutHeight},
                                   ui::style::kBackground);
    // Below the header, so the scene's Back and header buttons never lie over the video.
    root->addComponent<ReferenceHeightScaler>()->referenceHeight = kLaidOutHeight;
    root->addComponent<HeaderStrip>();
    auto* ctrl = root->addComponent<AR_VideoCtrl>();
    auto* names = root->addComponent<VideoLayout>();
    // Drawn in child order: the list, then the video over it, the caption, the controls.
    LessonVideoScreen screen{root, ctrl, buildSentenceList(*root, *ctrl, lessonFile), nullptr};
    screen.player = buildVideoArea(*root, *ctrl, player, sound);
    root->addComponent<VideoWithinScreen>()->video = ctrl->UIVideo;
    buildCaption(*root, *ctrl);
    buildControls(*root, *ctrl, *names);
    names->VideoScreen = ctrl->UIVideo;
    return screen;
}

}  // namespace brisklet
