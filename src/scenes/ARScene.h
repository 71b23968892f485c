#pragma once
// The AR scene of every installed package, "AR_schoool_preview_" + folder (names that no other
// scene claims). What it shows of the lesson comes from AssetRoot/ar/<folder>.json, read when
// the scene is built; every key may be left out:
//
//   {"lessonFile": "lessons/P0101.json",      the book's lesson panel's sentences (relative to
//                                             the asset root; empty: the book has no lesson)
//    "lessonId": "12",                        the lesson cloud button's `nowID` (default: folder)
//    "question": {"title": "...",             the practice question: exactly two groups, A, B
//                 "groups": [{"prompt": "...", "options": ["...", ...], "right": 0}, {...}]},
//    "pages": [{"name": "P0103", "lessonFile": "...", "question": {...}}, ...]}
//                                             a page's own lesson and question (default: the
//                                             book's, above)
//
// Object paths (top level first, in creation order):
//   ARCamera                      the AR camera object: the camera picture is drawn behind it
//   ARVideoPlayer                 VideoPlayer: the one player every video page shares
//   VideoTargetRoot, AudioTargetRoot   the pages the dataset loader takes up, each with its
//                                 media surface ARMovie (Renderer, AudioSource, AR_Camera_temp)
//   Templates (hidden)            ARMovie; LessonUI (FakeLessonUIRoot: a canvas with Lesson,
//                                 Question and LessonCloudBtn buttons, copied while a page plays);
//                                 Question (the question panel: Panel/QuestionCtrl, groups
//                                 Panel/QuestionOneAnsA and Panel/QuestionOneAnsB with options
//                                 Option0.. each holding Text and Mark, AnswerShell, AnsHint,
//                                 Send, Finish, Retry, Close); <page>/Question for each page
//                                 with a question of its own
//   DataSetLoader                 DynamicDataSetLoader
//   ARView                        canvas: alpha_menu, ARViewUI, ARCameraFocus, ARPlayerLock,
//                                 PageLessons (the current page's lesson panel and question)
//     Players                     VideoRoot, VideoPlay, VideoSeek, AudioRoot, AudioSource,
//                                 AudioPlay, AudioSeek
//     ARViewCamera                ARViewCamera and its own image (a camera sign)
//     MyButtom                    the hint shown while no media is on screen
//     VideoPlayerRoot             the video overlay: Movie, Mask, Play, Time, Timeline/Playbar,
//                                 TimelineCtrl
//     AudioPlayerRoot             the audio overlay, the same children
//     Lock                        the player lock button (ARPlayerLockBtn)
//     Return                      alpha_menu.btn_return
//     LessonSlot/NowLesson        the book's lesson panel for video pages (a lesson video screen
//                                 on the shared player), the screen's size upright or turned,
//                                 off screen until ARViewUI.callLesson places it
//     LessonSlot/NowLesson-audio  the book's lesson panel for audio pages: the same screen on the
//                                 audio overlay's source, showing the sound's picture
//     LessonSlot/NowLesson-<page> the lesson panel of a page with a lesson file of its own; the
//                                 panel of the current page is the one shown (none for a page
//                                 without a lesson in a book without one)
//     BackAR                      the camera button, in the screen's top right corner over the
//                                 lesson panel (Icon: its camera icon): uncovers the view
//                                 (ARViewUI.closeQuestion) and puts the lesson panel back off
//                                 screen, leaving full screen first

#include <memory>
#include <string>

#include "content/ARSceneContent.h"
#include "platform/base/Texture.h"

namespace brisklet {

class Engine;
class ScreenObject;
class VideoPlayer;
class VideoRoot;
class AudioRoot;
class ARViewCamera;
class ARViewUI;
class PageLessons;

void registerARScene(Engine& engine);

// The AR view's components that the media surfaces refer to.
struct ARSceneView {
    ScreenObject* arCamera = nullptr;
    VideoPlayer* player = nullptr;
    VideoRoot* video = nullptr;
    AudioRoot* audio = nullptr;
    ARViewCamera* view = nullptr;
    ARViewUI* ui = nullptr;
    PageLessons* pages = nullptr;  // the lesson panel and question of the current page
    TexturePtr audioHint;          // an audio page's picture, on its page
    TexturePtr audioScreen;        // the same where a video would be, in a video's proportions
};

// The AR scene without its dataset loader and target roots: ARCamera and ARVideoPlayer are added
// to `engine`; the templates and the screen layer are left for the caller to add, in its order.
struct ARViewPieces {
    ARSceneView ar;
    std::shared_ptr<ScreenObject> templates;  // Templates (hidden): ARMovie, LessonUI, Question
    std::shared_ptr<ScreenObject> view;       // the ARView canvas
    ScreenObject* lessonBar = nullptr;        // Templates/LessonUI
    ScreenObject* movie = nullptr;            // Templates/ARMovie, the media surface template
};
ARViewPieces buildARView(Engine& engine, const ARSceneContent& content,
                         const std::string& lessonId);

}  // namespace brisklet
