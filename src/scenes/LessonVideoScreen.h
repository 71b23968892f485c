#pragma once
// The lesson video screen: a lesson video above the list of its sentences, with play, pause,
// seek, caption mode, hide and full-screen controls and a one-line full-screen caption, below a
// strip left free for the scene's header buttons (keepBelow). Laid out in 1280 layout units of
// height (720 wide upright), whatever the screen's pixels; in full screen the video fills the
// turned screen below the strip and the controls sit in the strip.
//
// Object paths below the given parent:
//   LessonVideoScreen                          AR_VideoCtrl, VideoLayout, ReferenceHeightScaler,
//                                              HeaderStrip, VideoWithinScreen
//     UILessonField                            videoInfo (the sentence list)
//       Viewport                               ScrollViewport
//         Content                              VerticalList; rows SubObj0, SubObjB1, ...
//       LessonScrollbar                        Scrollbar, AR_LessonScrollbar
//     UIVideo                                  RawImage, VideoPlayer (unless one is given)
//     SubtitleBG / Subtitle                    full-screen caption background and label
//     UICtrlRoot                               Play, Pause, Timeline, TimelineCtrl, CC,
//                                              FullScreen, UIHideButton
//     Templates (hidden)                       SubObj, SubObjB: row templates with AR_SubCtrl,
//                                              with TextEn/TextEnTitle, TextCht/TextChtTitle

#include <string>

namespace brisklet {

class AR_VideoCtrl;
class AudioSource;
class ScreenObject;
class VideoPlayer;
class videoInfo;

struct LessonVideoScreen {
    ScreenObject* root = nullptr;
    AR_VideoCtrl* controller = nullptr;
    videoInfo* sentenceList = nullptr;
    VideoPlayer* player = nullptr;
};

// Builds the screen as the last child of `parent` (an object that fills the screen, such as a
// canvas), listing the sentences of `lessonFile` (relative to the asset root; empty: the
// application's own lesson). With no `player` and no `sound` the screen gets its own player,
// drawing into UIVideo; a given player is controlled as it is, its output surfaces left to the
// caller; a given sound (an audio page's) is controlled instead of any player, and what UIVideo
// shows is left to the caller.
LessonVideoScreen buildLessonVideoScreen(ScreenObject& parent, const std::string& lessonFile,
                                         VideoPlayer* player = nullptr,
                                         AudioSource* sound = nullptr);

// Keeps the lesson video screen `screen` (a LessonVideoScreen's root) below `button`, a header
// button that the scene lays over it, in a canvas that fills the screen: the strip above the
// screen is as high as its lowest such button reaches down, upright and turned.
void keepBelow(ScreenObject& screen, ScreenObject& button);

}  // namespace brisklet
