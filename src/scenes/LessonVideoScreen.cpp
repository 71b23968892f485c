#include "scenes/LessonVideoScreen.h"

#include "lesson/AR_LessonScrollbar.h"
#include "lesson/AR_SubCtrl.h"
#include "lesson/videoInfo.h"
#include "media/AR_VideoCtrl.h"
#include "media/VideoCC.h"
#include "media/VideoFullScreen.h"
#include "media/VideoLayout.h"
#include "platform/engine/Layout.h"
#include "platform/video/VideoPlayer.h"
#include "scenes/UiKit.h"

namespace brisklet {

namespace {

constexpr float kScreenHeight = 1280;  // layout units
// The shown video reaches this far above the screen's top edge; the screen is laid out that much
// taller at each end, so the video stays clear of the header.
constexpr float kVideoOvershoot =
    AR_VideoCtrl::kVideoShown.video.y + AR_VideoCtrl::kVideoSize.y / 2 - kScreenHeight / 2;
constexpr float kLaidOutHeight = kScreenHeight + 2 * kVideoOvershoot;
constexpr float kListScrollbarWidth = 18;
constexpr float kRowTextWidth = 640;
constexpr int kRowFontSize = 26;
constexpr Color kHeading = ui::style::kAccent;

constexpr int kControlFontSize = 22;
// A control's least side in layout units: the touch target on the upright screen, whose height
// below the header holds kScreenHeight units.
constexpr float kControlSide = 100;
static_assert(kControlSide * (1920 - ui::layout::kHeaderHeight) / kLaidOutHeight >=
              ui::layout::kTouchTarget);
// The room between the control row's top and the list is less than a control: the controls rise
// over the video's lower edge by the rest, so the list's first row stays clear.
constexpr float kControlLift =
    kControlSide - (AR_VideoCtrl::kVideoShown.controls.y - AR_VideoCtrl::kVideoShown.list.y);
constexpr float kCaptionButtonWidth = 120;  // holds the longest mode's caption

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

VideoPlayer* buildVideoArea(ScreenObject& screen, AR_VideoCtrl& ctrl, VideoPlayer* given) {
    ScreenObject* video =
        ui::node(screen, "UIVideo", AR_VideoCtrl::kVideoShown.video, AR_VideoCtrl::kVideoSize);
    video->addComponent<RawImage>();
    VideoPlayer* player = given;
    if (!player) {
        player = video->addComponent<VideoPlayer>();
        player->outputSurfaces.emplace_back(video);
    }
    ctrl.scrMedia = player;
    ctrl.UIVideo = video;
    return player;
}

void buildCaption(ScreenObject& screen, AR_VideoCtrl& ctrl) {
    ScreenObject* background =
        ui::panel(screen, "SubtitleBG", {0, -578}, {1800, 110}, ui::style::kShade);
    background->getComponent<Image>()->setEnabled(false);
    // Two lines high, so a long caption wraps inside it before its font shrinks.
    ScreenObject* caption = ui::label(*background, "Subtitle", "", {0, 0}, {1760, 110},
                                      AR_VideoCtrl::kCaptionFontSize, Color::white());
    caption->stretchToParent();
    ctrl.fullScreenSubBGObj = background;
    ctrl.fullScreenSubObj = caption;
}

// A button of the control row, centred at x, a touch target high and at least as wide.
ScreenObject* controlButton(ScreenObject& controls, const std::string& name,
                            const std::string& caption, float x, Binding binding,
                            float width = kControlSide) {
    ScreenObject* b = ui::button(controls, name, caption, {x, kControlLift}, {width, kControlSide},
                                 std::move(binding));
    b->find("Text")->getComponent<Text>()->fontSize = kControlFontSize;
    return b;
}

// The control row hangs from its top-left corner, so its anchored position is that corner.
// Left to right, 6 units apart: Play, Pause, the seek bar, CC, Full, Hide.
void buildControls(ScreenObject& screen, AR_VideoCtrl& ctrl, VideoLayout& names) {
    ScreenObject* controls =
        ui::node(screen, "UICtrlRoot", AR_VideoCtrl::kVideoShown.controls, {700, kControlSide});
    controls->setPivot({0, 1});
    AR_VideoCtrl* c = &ctrl;
    ScreenObject* play =
        controlButton(*controls, "Play", "Play", -300,
                      bindOp(c, "AR_VideoCtrl.playVideo", &AR_VideoCtrl::playVideo));
    controlButton(*controls, "Pause", "Pause", -194,
                  bindOp(c, "AR_VideoCtrl.pauseVideo", &AR_VideoCtrl::pauseVideo));
    ScreenObject* timeline = ui::scrollbar(*controls, "Timeline", {-63, kControlLift}, {150, 14});
    timeline->getComponent<Scrollbar>()->interactable = false;
    ScreenObject* seek =
        ui::scrollbar(*controls, "TimelineCtrl", {-63, kControlLift}, {150, kControlSide},
                      bindOp(c, "AR_VideoCtrl.seekTime", &AR_VideoCtrl::seekTime));
    seek->getComponent<Image>()->color = Color{1, 1, 1, 0};  // a touch area over the progress bar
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

}  // namespace

LessonVideoScreen buildLessonVideoScreen(ScreenObject& parent, const std::string& lessonFile,
                                         VideoPlayer* player) {
    // The parent gets the screen's background too, so the header strip hides what lies below.
    parent.addComponent<Image>()->color = ui::style::kBackground;
    ScreenObject* root = ui::panel(parent, "LessonVideoScreen", {0, 0}, {720, kLaidOutHeight},
                                   ui::style::kBackground);
    // Below the header, so the scene's Back and header buttons never lie over the video.
    auto* scaler = root->addComponent<ReferenceHeightScaler>();
    scaler->referenceHeight = kLaidOutHeight;
    scaler->topInset = ui::layout::kHeaderHeight;
    auto* ctrl = root->addComponent<AR_VideoCtrl>();
    auto* names = root->addComponent<VideoLayout>();
    // Drawn in child order: the list, then the video over it, the caption, the controls.
    LessonVideoScreen screen{root, ctrl, buildSentenceList(*root, *ctrl, lessonFile), nullptr};
    screen.player = buildVideoArea(*root, *ctrl, player);
    buildCaption(*root, *ctrl);
    buildControls(*root, *ctrl, *names);
    names->VideoScreen = ctrl->UIVideo;
    return screen;
}

}  // namespace brisklet
