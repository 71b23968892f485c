#pragma once
// A sample AR scene whose pages are placed in it ahead of time rather than made by the dataset
// loader. What it holds comes from AssetRoot/fixed_targets.json, read when the scene is built:
//
//   {"folderNum": "07",              the folder of the group's media: DataRoot/07/NAME.mp4 for
//                                    video pages, AssetRoot/07/NAME.mp3 for audio pages
//    "video": ["T001", ...],         the video pages' trackable names
//    "audio": ["T002r1", ...]}       the audio pages' trackable names
//
// The dataset DataRoot/folderNum/folderNum.xml is loaded and activated as the scene is built,
// so each placed page is bound to the dataset target of its name.
//
// Object paths (top level):
//   ARCamera, ARVideoPlayer (VideoPlayer), AudioPlayer (AudioRoot and its AudioSource)
//   Templates (hidden)            LessonUI, the panel copied while a page plays
//   VideoTargets, AudioTargets    ImageTargetRoot; a child per page (TrackedTarget,
//                                 FoundLostHandler) whose first child ARMovie is its media
//                                 surface (Renderer, AudioSource, AR_Camera_temp, set up ahead)
//   ARView                        canvas with the Return button (alpha_menu.btn_return)

#include <string_view>

namespace brisklet {

class Engine;

inline constexpr std::string_view kFixedTargetsScene = "AR_schoool_fixed_targets";

void registerFixedTargetsScene(Engine& engine);

}  // namespace brisklet
