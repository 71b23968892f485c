#include "front/CameraSteps.h"

#include <filesystem>

#include "app/AppState.h"
#include "app/Config.h"
#include "front/Script.h"
#include "platform/engine/Engine.h"
#include "platform/picture/Picture.h"
#include "platform/tracking/TrackingService.h"

namespace brisklet {

namespace {

using Words = ScriptRunner::Words;
using StepResult = std::optional<std::string>;

constexpr const char* kUsage =
    "usage: camera page NAME [POSE] | camera none | camera image FILE | camera video FILE";

std::string poseList() {
    std::string list;
    for (std::string_view name : poseNames())
        list += (list.empty() ? "" : ", ") + std::string(name);
    return list;
}

std::vector<std::string> pictureFiles(Engine& engine, const std::string& page) {
    const StorageRoots& roots = engine.require<Config>().roots;
    std::vector<std::string> files;
    const auto& arName = engine.require<AppState>().alpha_menu.ARName;
    if (arName && isPlainFileName(*arName)) {
        const std::string folder = roots.dataRoot + "/" + *arName + "/" + page;
        files = {folder + ".png", folder + ".jpg"};
    }
    files.push_back(roots.assetRoot + "/pages/" + page + ".png");
    return files;
}

// The first picture of the page that decodes; the files that are there but refused are
// logged, so a script's author sees why a page shows nothing.
cv::Mat findPagePicture(Engine& engine, TrackingService& tracking, const std::string& page) {
    for (const std::string& file : pictureFiles(engine, page)) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) continue;
        Result<cv::Mat> read = picture::readFile(file, picture::Layout::Bgr);
        if (read.ok()) return *read;
        engine.log().warning("Page picture refused: " + read.error());
    }
    for (const DataSetPtr& set : tracking.imageTracker().activeDataSets())
        if (const ImageTarget* target = set->data()->find(page)) return decodePicture(*target);
    return {};
}

StepResult showPage(Engine& engine, TrackingService& tracking, const std::string& page,
                    const std::string& poseName) {
    auto pose = namedPose(poseName);
    if (!pose) return "unknown pose '" + poseName + "' (" + poseList() + ")";
    if (!isPlainFileName(page)) return "page name '" + page + "' is not a plain file name";
    cv::Mat picture = findPagePicture(engine, tracking, page);
    if (picture.empty()) {
        return "no picture of page '" + page +
               "' in the package folder, under the assets' pages/ or in an active dataset";
    }
    auto camera = std::make_unique<SyntheticCamera>();
    camera->showPage(std::move(picture), *pose);
    tracking.setCamera(chosenCamera(std::move(camera)));
    return std::nullopt;
}

StepResult showFile(TrackingService& tracking, const Words& a) {
    if (a.size() != 2) return kUsage;
    CameraOpen open = a[0] == "image" ? openImageCamera(a[1]) : openVideoCamera(a[1]);
    if (!open.camera) return open.error;
    tracking.setCamera(chosenCamera(std::move(open.camera)));
    return std::nullopt;
}

StepResult cameraStep(Engine& engine, const Words& a) {
    TrackingService& tracking = engine.require<TrackingService>();
    if (a.empty()) return kUsage;
    if (a[0] == "page") {
        if (a.size() < 2 || a.size() > 3) return kUsage;
        return showPage(engine, tracking, a[1], a.size() == 3 ? a[2] : "centre");
    }
    if (a[0] == "image" || a[0] == "video") return showFile(tracking, a);
    if (a[0] == "none" && a.size() == 1) {
        tracking.setCamera(chosenCamera(makeNoCamera()));
        return std::nullopt;
    }
    return kUsage;
}

}  // namespace

void registerCameraSteps(ScriptRunner& runner, Engine& engine) {
    runner.setStep("camera", [&engine](const Words& a) { return cameraStep(engine, a); });
}

std::optional<std::string> showPageOnCamera(Engine& engine, const std::string& page,
                                            const std::string& pose) {
    return showPage(engine, engine.require<TrackingService>(), page, pose);
}

void showNoCamera(Engine& engine) {
    engine.require<TrackingService>().setCamera(chosenCamera(makeNoCamera()));
}

std::vector<std::string> activePageNames(Engine& engine) {
    std::vector<std::string> names;
    for (const DataSetPtr& set : engine.require<TrackingService>().imageTracker().activeDataSets())
        for (const ImageTarget& target : set->data()->targets) names.push_back(target.name);
    return names;
}

void CameraKeys::key(std::string_view keyName) {
    if (keyName == "F10") {
        m_page.reset();
        showNoCamera(m_engine);
    } else if (keyName == "F11") {
        m_pose = (m_pose + 1) % poseNames().size();
        show();
    } else if (keyName.size() == 2 && keyName[0] == 'F' && keyName[1] >= '1' && keyName[1] <= '9') {
        auto pages = activePageNames(m_engine);
        std::size_t index = static_cast<std::size_t>(keyName[1] - '1');
        if (index >= pages.size()) return;
        m_page = pages[index];
        show();
    }
}

void CameraKeys::show() {
    if (!m_page) return;
    auto names = poseNames();
    if (auto error = showPageOnCamera(m_engine, *m_page, std::string(names[m_pose])))
        m_engine.log().warning("Camera keys: " + *error);
}

}  // namespace brisklet
