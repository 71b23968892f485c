#pragma once
// Every path the app builds under its storage roots: plain concatenation with "/", nothing
// normalised, trimmed or escaped, exactly as the app's components use them.

#include <string>
#include <string_view>

namespace brisklet::paths {

inline constexpr std::string_view kZipServerKey = "ZipServer";  // the one stored preference

std::string helpFlag(std::string_view dataRoot);     // DataRoot/help.txt
std::string preferences(std::string_view dataRoot);  // DataRoot/preferences.json
std::string packageFolder(std::string_view dataRoot, std::string_view folder);  // DataRoot/folder/
std::string packageFolderNoSlash(std::string_view dataRoot, std::string_view folder);
std::string datasetDescription(std::string_view dataRoot,
                               std::string_view arName);  // .../ARName.xml
std::string targetVideo(std::string_view dataRoot, std::string_view arName,
                        std::string_view target);  // file://DataRoot/ARName/target.mp4
std::string targetVideoName(std::string_view arName,
                            std::string_view target);  // ARName/target.mp4, under DataRoot
std::string targetLessonName(std::string_view arName,
                             std::string_view target);  // ARName/target.json
std::string dataFileLocator(std::string_view dataRoot,
                            std::string_view relative);  // file://DataRoot/relative
std::string targetAudio(std::string_view dataRoot, std::string_view arName,
                        std::string_view target);
std::string packageFileList(std::string_view assetRoot,
                            std::string_view folder);  // AssetRoot/folder.txt
std::string fixedTargetAudio(std::string_view assetRoot, std::string_view folderNum,
                             std::string_view target);
std::string fixedTargetVideo(std::string_view dataRoot, std::string_view folderNum,
                             std::string_view target);
std::string lessonFile(std::string_view assetRoot,
                       std::string_view lessonFile);  // AssetRoot/lessonFile
std::string fallbackLessonFile(
    std::string_view appDataRoot);  // file:///AppDataRoot/../APPLesson/lesson.json

}  // namespace brisklet::paths
