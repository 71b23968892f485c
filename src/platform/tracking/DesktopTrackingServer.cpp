/*
 * Keeps datasets in slots addressed by id and turns camera frames into the list of pages in view.
 * A dataset is created, loaded, then activated, which hands its shared data to the recogniser;
 * deactivating or destroying takes it back. While the server is running, a pump reads the newest
 * frame, has the recogniser process it and maps the results to target ids in the published frame.
 * The camera picture is converted to a texture only when someone asks for it.
 */
#include "platform/tracking/DesktopTrackingServer.h"

#include <algorithm>
#include <filesystem>

#include "platform/picture/Picture.h"

namespace brisklet {

namespace {

// A page whose picture is no PNG or JPEG, or claims more pixels than pictures may have, is left
// out, so that the others are still recognised and nothing later decodes it.
void leaveOutRefusedPictures(Dataset& dataset, Log& log, const std::string& where) {
    std::erase_if(dataset.targets, [&](const ImageTarget& target) {
        // A page that carries no picture at all stays, since recognition works from its features.
        if (target.picture.empty()) return false;
        const Result<picture::Header> probed = picture::probe(target.picture);
        if (!probed.ok())
            log.error(where + "page " + target.name + " is left out: " + probed.error());
        return !probed.ok();
    });
}

CameraQuad toCameraQuad(const Quad& corners) {
    CameraQuad quad;
    for (std::size_t i = 0; i < quad.size(); ++i) quad[i] = {corners[i].x, corners[i].y};
    return quad;
}

}  // namespace

DesktopTrackingServer::DesktopTrackingServer(Log& log, RecogniserOptions options)
    : m_log(log), m_recogniser(options), m_camera{makeNoCamera(), std::nullopt} {}

// Ids are slot positions plus one: the first dataset gets 1 and sits at index 0. Slots are never
// erased, so an id is never handed out twice.
DataSetId DesktopTrackingServer::createDataSet() {
    const DataSetId id{static_cast<std::uint32_t>(m_sets.size() + 1)};
    m_sets.push_back({id, {}, nullptr, {}});
    return id;
}

// The pointer leads into m_sets, so it must not be kept across createDataSet, which may move the
// slots.
DesktopTrackingServer::Set* DesktopTrackingServer::find(DataSetId id) {
    return id && id.value <= m_sets.size() ? &m_sets[id.value - 1] : nullptr;
}

const DesktopTrackingServer::Set* DesktopTrackingServer::find(DataSetId id) const {
    return const_cast<DesktopTrackingServer*>(this)->find(id);
}

Result<DesktopTrackingServer::Set*> DesktopTrackingServer::findLive(DataSetId id,
                                                                    const std::string& what) {
    Set* set = find(id);
    if (!set) return Error{what + "there is no dataset " + std::to_string(id.value)};
    if (set->destroyed) return Error{what + "the dataset is destroyed"};
    return set;
}

Result<> DesktopTrackingServer::loadDataSet(DataSetId id, const std::string& descriptionPath) {
    const std::string where = "Dataset " + descriptionPath + ": ";
    TRY(Set * set, findLive(id, where));
    set->path = descriptionPath;
    // The recogniser holds the active data, and deactivateDataSet removes it by its pointer, so
    // that data must not be swapped here.
    if (set->active) return Error{where + "cannot load into a dataset that is active"};
    if (!std::filesystem::path(descriptionPath).is_absolute())
        return Error{where + "not an absolute path"};
    // Loading into a local leaves the slot's earlier data and target ids in place when it fails.
    TRY(Dataset loaded, loadDataset(descriptionPath));
    // Must come before ids are given out, as ids and pages are matched by position.
    leaveOutRefusedPictures(loaded, m_log, where);
    set->targets.clear();
    // Each load gives fresh ids: three pages loaded first get 1 to 3, and loading them again gives
    // 4 to 6, so the old ids no longer match anything.
    for (std::size_t i = 0; i < loaded.targets.size(); ++i)
        set->targets.push_back(TargetId{++m_lastTarget});
    set->data = std::make_shared<const Dataset>(std::move(loaded));
    return {};
}

Result<> DesktopTrackingServer::activateDataSet(DataSetId id) {
    TRY(Set * set, findLive(id, "Activating: "));
    if (!set->data) return Error{"Activating: the dataset is not loaded"};
    // A second activation succeeds without adding the data to the recogniser twice.
    if (set->active) return {};
    set->active = true;
    m_active.push_back(id);
    m_recogniser.addDataset(set->data);
    return {};
}

bool DesktopTrackingServer::deactivateDataSet(DataSetId id) {
    Set* set = find(id);
    if (!set || !set->active) return false;
    // Has to happen before dropPages, which checks whether any active dataset remains.
    std::erase(m_active, id);
    m_recogniser.removeDataset(set->data.get());
    set->active = false;
    dropPages(*set);
    return true;
}

bool DesktopTrackingServer::destroyDataSet(DataSetId id) {
    Set* set = find(id);
    if (!set || set->destroyed) return false;
    // Comes before the data is released, because deactivating needs its pointer. For a dataset
    // that is not active it does nothing.
    deactivateDataSet(id);
    set->data.reset();
    set->targets.clear();
    set->destroyed = true;
    return true;
}

DataSetInfo DesktopTrackingServer::dataSet(DataSetId id) const {
    const Set* set = find(id);
    // The order matters: an active dataset also has data, so Active is tested before Loaded.
    if (!set) return {};
    const DataSetState state = set->destroyed ? DataSetState::Destroyed
                               : set->active  ? DataSetState::Active
                               : set->data    ? DataSetState::Loaded
                                              : DataSetState::Empty;
    return {state, set->path};
}

std::vector<TargetInfo> DesktopTrackingServer::targets(DataSetId id) const {
    std::vector<TargetInfo> infos;
    if (const Set* set = find(id); set && set->data)
        for (std::size_t i = 0; i < set->targets.size(); ++i)
            infos.push_back({set->targets[i],
                             set->data->targets[i].name,
                             {set->data->targets[i].physicalSize.width,
                              set->data->targets[i].physicalSize.height}});
    return infos;
}

TexturePtr DesktopTrackingServer::targetPicture(TargetId target) const {
    for (const Set& set : m_sets) {
        // Works for loaded datasets that are not active too. A destroyed one has no ids left, so
        // its missing data is never reached.
        auto at = std::find(set.targets.begin(), set.targets.end(), target);
        if (at == set.targets.end()) continue;
        const ImageTarget& page =
            set.data->targets[static_cast<std::size_t>(at - set.targets.begin())];
        const cv::Mat picture = decodePicture(page);
        if (picture.empty()) return nullptr;
        auto texture = std::make_shared<Texture>();
        texture->name = page.name;
        copyToTexture(picture, *texture);
        return texture;
    }
    return nullptr;
}

Result<> DesktopTrackingServer::start() {
    // A failed setCamera leaves its message here, and start keeps failing until another camera is
    // set.
    if (!m_cameraError.empty()) return Error{"Tracker: no camera (" + m_cameraError + ")"};
    m_started = true;
    return {};
}

void DesktopTrackingServer::stop() {
    m_started = false;
    m_recogniser.reset();
    loseAll();
}

void DesktopTrackingServer::setEnabled(bool enabled) {
    m_enabled = enabled;
    if (!enabled) loseAll();
}

Result<> DesktopTrackingServer::setCamera(const CameraChoice& choice) {
    Result<ConfiguredCamera> opened = openCamera(choice);
    if (!opened) {
        // Copied because it is used twice: kept for start, and returned to the caller. The
        // previous camera is gone even though opening failed.
        std::string error = opened.error();
        useCamera({makeNoCamera(), std::nullopt}, error);
        return Error{std::move(error)};
    }
    useCamera(std::move(*opened), {});
    return {};
}

void DesktopTrackingServer::setCameraSource(std::unique_ptr<CameraSource> source) {
    useCamera({std::move(source), std::nullopt}, {});
}

void DesktopTrackingServer::useCamera(ConfiguredCamera camera, std::string error) {
    m_camera = std::move(camera);
    m_cameraError = std::move(error);
    // A new device does not know the mode chosen earlier, so continuous focus is asked for again;
    // this also counts in m_focusRequests.
    if (m_focus == FocusMode::ContinuousAuto) setFocusMode(m_focus);
}

void DesktopTrackingServer::setFocusMode(FocusMode mode) {
    ++m_focusRequests;
    m_focus = mode;
    // The mode is remembered even without a device, so that useCamera can apply it to a later one.
    if (mode != FocusMode::ContinuousAuto || !m_camera.device) return;
    if (Result<> focused = setDeviceAutofocus(*m_camera.device); !focused) {
        m_log.info("Camera focus: " + focused.error());
        m_camera.device.reset();  // asked once; the device cannot do it
    }
}

void DesktopTrackingServer::pump(double) {
    // Counted even when nothing is tracked; picture() compares this number to tell whether its
    // texture is out of date.
    ++m_pumps;
    if (!running()) {
        loseAll();
        return;
    }
    std::optional<cv::Mat> read = m_camera.source->newestFrame();
    // Without a frame the recogniser forgets what it was following, and nothing stays published
    // from the pump before.
    if (!read || read->empty()) {
        m_recogniser.reset();
        loseAll();
        return;
    }
    // Assigning a cv::Mat shares the pixels instead of copying them.
    m_cameraFrame = *read;
    m_recogniser.processFrame(m_cameraFrame);
    m_frame.pages = pagesInView();
    m_frame.cameraPicture = [this] { return picture(); };
    m_frame.cameraSize = {static_cast<float>(m_cameraFrame.cols),
                          static_cast<float>(m_cameraFrame.rows)};
}

void DesktopTrackingServer::loseAll() {
    m_frame.pages.clear();
    m_frame.cameraPicture = nullptr;
    m_frame.cameraSize = {};
}

void DesktopTrackingServer::dropPages(const Set& set) {
    std::erase_if(m_frame.pages, [&](const TrackedPage& page) {
        return std::find(set.targets.begin(), set.targets.end(), page.target) != set.targets.end();
    });
    // With no active dataset left the server is not running, so the camera picture and size go as
    // well.
    if (m_active.empty()) loseAll();
}

std::vector<TrackedPage> DesktopTrackingServer::pagesInView() const {
    std::vector<TrackedPage> pages;
    for (const TargetResult& result : m_recogniser.results()) {
        if (result.status == TargetStatus::NotFound) continue;
        auto set = std::find_if(m_sets.begin(), m_sets.end(), [&](const Set& s) {
            return s.active && s.data.get() == result.dataset;
        });
        if (set == m_sets.end()) continue;
        // The result points into the dataset's own target array, so the distance from its start is
        // the index: a pointer to the third page gives 2, and targets[2] is its id.
        const auto index = static_cast<std::size_t>(result.target - result.dataset->targets.data());
        if (index < set->targets.size())
            pages.push_back({set->targets[index], result.status, toCameraQuad(result.corners)});
    }
    return pages;
}

TexturePtr DesktopTrackingServer::picture() {
    // Two calls after pump 7 convert once; after pump 8 the next call converts again. The same
    // Texture object is refilled, so pointers handed out earlier show the new picture too.
    if (!m_picture || m_pictureOf != m_pumps) {
        if (!m_picture) m_picture = std::make_shared<Texture>();
        m_picture->name = describeCamera();
        copyToTexture(m_cameraFrame, *m_picture);
        m_pictureOf = m_pumps;
    }
    return m_picture;
}

}  // namespace brisklet
