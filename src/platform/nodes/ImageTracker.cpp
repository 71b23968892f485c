/*
 * Pairs the targets of tracking datasets with scene components and carries each frame's tracking
 * results to them. A Binding keeps two parallel lists, so slot i of objects stands for slot i of
 * targets; an empty slot is a target without a live component. Slots are filled from two sides:
 * activateDataSet() looks for components already known, and adopt() looks for free slots when a
 * component arrives later. pump() then feeds the server's frame to the filled slots, whose
 * setStatus() runs the listeners.
 */
#include "platform/nodes/ImageTracker.h"

#include <algorithm>
#include <utility>

#include "platform/engine/Engine.h"
#include "platform/engine/Widgets.h"

namespace brisklet {

namespace {

// An empty list is no orphan, otherwise a dataset without targets would be destroyed at the next
// pump.
bool isOrphan(const std::vector<Ref<TrackedTarget>>& targets) {
    return !targets.empty() &&
           std::none_of(targets.begin(), targets.end(), [](const auto& t) { return bool(t); });
}

}  // namespace

ImageTracker::ImageTracker(Engine& engine, TrackingServer& server)
    : m_engine(engine), m_server(server) {}

Result<> ImageTracker::activateDataSet(DataSetId set) {
    if (m_server.dataSet(set).state == DataSetState::Active) return {};
    dropOrphans();
    TRY_VOID(m_server.activateDataSet(set));
    Binding* binding = bindingOf(set);
    // A dataset that was deactivated still has its Binding, so activating it again finds the same
    // components. The resize below keeps those slots and adds empty ones for new targets.
    if (!binding) binding = &m_bindings.emplace_back(Binding{set, {}, {}});
    binding->targets = m_server.targets(set);
    binding->objects.resize(binding->targets.size());
    bindTargets(*binding);
    return {};
}

bool ImageTracker::deactivateDataSet(DataSetId set) {
    if (!m_server.deactivateDataSet(set)) return false;
    // copyFrame() walks active datasets only, and this one has just left them. Without this call
    // its targets would keep their last status.
    if (const Binding* binding = bindingOf(set)) loseTargets(*binding);
    return true;
}

bool ImageTracker::destroyDataSet(DataSetId set, DestroyObjects objects) {
    const DataSetState state = m_server.dataSet(set).state;
    if (state == DataSetState::Unknown || state == DataSetState::Destroyed) return false;
    // The result does not matter here: false only means there was nothing to deactivate. Doing it
    // first lets listeners hear of the loss while the targets are still bound.
    deactivateDataSet(set);
    if (Binding* binding = bindingOf(set)) {
        for (auto& target : binding->objects) {
            if (!target) continue;
            target->m_target = {};
            if (objects == DestroyObjects::Yes) m_engine.destroy(&target->object());
        }
        // The binding pointer refers into m_bindings and must not be used after this.
        std::erase_if(m_bindings, [&](const Binding& b) { return b.set == set; });
    }
    return m_server.destroyDataSet(set);
}

void ImageTracker::stop() {
    m_server.stop();
    copyFrame();
}

void ImageTracker::adopt(TrackedTarget& target) {
    // Dead entries are removed only here; the other readers of m_behaviours skip them.
    std::erase_if(m_behaviours, [](const auto& t) { return !t; });
    m_behaviours.emplace_back(&target);
    // An object made by bindTargets() arrives here already bound. Without this test it could fill
    // a second slot of the same name.
    if (isBound(target)) return;
    for (std::size_t b : activeBindings()) {
        Binding& binding = m_bindings[b];
        // A dataset whose objects are all gone is left for dropOrphans(); filling one of its slots
        // would keep it alive.
        if (isOrphan(binding.objects)) continue;
        for (std::size_t i = 0; i < binding.objects.size(); ++i) {
            // The first free slot of that name wins, in activation order. If a dataset has targets
            // "a" and "b" and the object of "a" was destroyed, a new component named "a" takes
            // slot 0, while one named "c" stays unbound.
            if (!binding.objects[i] && binding.targets[i].name == target.trackableName) {
                bind(binding, i, target);
                return;
            }
        }
    }
}

std::vector<TrackedTarget*> ImageTracker::targetBehaviours() const {
    std::vector<TrackedTarget*> live;
    for (auto& t : m_behaviours)
        if (t) live.push_back(t.get());
    return live;
}

void ImageTracker::destroyTargetObjects(TrackedTarget& target, DestroyObjects objects) {
    // Emptying the slot frees the target for another component. If it was the dataset's last
    // filled slot, the next pump drops the dataset.
    for (std::size_t b : activeBindings())
        for (auto& slot : m_bindings[b].objects)
            if (slot == &target) slot = nullptr;
    target.m_target = {};
    if (objects == DestroyObjects::Yes)
        m_engine.destroy(&target.object());
    else
        m_engine.destroy(&target);
}

std::vector<Ref<TrackedTarget>> ImageTracker::findImageTargets() const {
    std::vector<Ref<TrackedTarget>> found;
    m_engine.forEachObject([&](ScreenObject& o) {
        if (auto* target = o.getComponent<TrackedTarget>()) found.emplace_back(target);
    });
    return found;
}

TrackedTarget* ImageTracker::targetOf(TargetId target) const {
    // The result is null both for an id no active dataset has and for a target whose component is
    // gone.
    for (std::size_t b : activeBindings()) {
        const Binding& binding = m_bindings[b];
        for (std::size_t i = 0; i < binding.targets.size(); ++i)
            if (binding.targets[i].id == target) return binding.objects[i].get();
    }
    return nullptr;
}

bool ImageTracker::isCentral(const TrackedTarget& target) const {
    const TrackedPage* central = m_server.frame().nearestCentre();
    return central && central->target == target.targetId();
}

void ImageTracker::pump(double) {
    dropOrphans();
    copyFrame();
}

ImageTracker::Binding* ImageTracker::bindingOf(DataSetId set) {
    auto found = std::find_if(m_bindings.begin(), m_bindings.end(),
                              [&](const Binding& b) { return b.set == set; });
    return found == m_bindings.end() ? nullptr : &*found;
}

// The indices hold until m_bindings loses an entry, so callers ask for them afresh and do not
// store them. An active dataset without a Binding is left out.
std::vector<std::size_t> ImageTracker::activeBindings() const {
    std::vector<std::size_t> active;
    for (DataSetId set : m_server.activeDataSets()) {
        auto found = std::find_if(m_bindings.begin(), m_bindings.end(),
                                  [&](const Binding& b) { return b.set == set; });
        if (found != m_bindings.end())
            active.push_back(static_cast<std::size_t>(found - m_bindings.begin()));
    }
    return active;
}

// Targets placed ahead of time take the place of new objects; the rest get one each.
void ImageTracker::bindTargets(Binding& binding) {
    for (std::size_t i = 0; i < binding.targets.size(); ++i) {
        if (TrackedTarget* bound = binding.objects[i].get()) {
            bound->m_target = binding.targets[i].id;  // the dataset may have been loaded again
            continue;
        }
        const std::string& name = binding.targets[i].name;
        // isBound() is asked again for each target, so two targets sharing a name do not end up
        // with the same component once this dataset is listed as active.
        auto placed = std::find_if(m_behaviours.begin(), m_behaviours.end(), [&](const auto& t) {
            return t && t->trackableName == name && !isBound(*t);
        });
        if (placed != m_behaviours.end()) {
            bind(binding, i, **placed);
            continue;
        }
        auto object = ScreenObject::create("New Game Object");
        auto* target = object->addComponent<TrackedTarget>();
        target->trackableName = name;
        object->addComponent<Renderer>();
        bind(binding, i, *target);  // bound before it enters the scene and is adopted
        m_engine.addRoot(std::move(object));
    }
}

void ImageTracker::bind(Binding& binding, std::size_t slot, TrackedTarget& target) {
    binding.objects[slot] = &target;
    target.m_target = binding.targets[slot].id;
    target.m_printedSize = binding.targets[slot].printedSize;
}

// Only active datasets are searched: a component held by a deactivated one counts as unbound.
bool ImageTracker::isBound(const TrackedTarget& target) const {
    const std::vector<std::size_t> active = activeBindings();
    return std::any_of(active.begin(), active.end(), [&](std::size_t b) {
        const auto& objects = m_bindings[b].objects;
        return std::any_of(objects.begin(), objects.end(),
                           [&](const auto& t) { return t == &target; });
    });
}

void ImageTracker::dropOrphans() {
    for (DataSetId set : m_server.activeDataSets()) {
        const Binding* binding = bindingOf(set);
        if (!binding || !isOrphan(binding->objects)) continue;
        m_engine.log().info("Dataset " + m_server.dataSet(set).path +
                            " is destroyed: its target objects are gone");
        // No objects are left to destroy, only the Binding and the server's dataset.
        destroyDataSet(set, DestroyObjects::No);
    }
}

void ImageTracker::copyFrame() {
    // Listeners run on each change; they see the targets as a snapshot taken first.
    std::vector<std::pair<Ref<TrackedTarget>, TargetId>> bound;
    for (std::size_t b : activeBindings()) {
        const Binding& binding = m_bindings[b];
        for (std::size_t i = 0; i < binding.objects.size(); ++i)
            if (binding.objects[i]) bound.emplace_back(binding.objects[i], binding.targets[i].id);
    }
    const TrackedFrame& frame = m_server.frame();
    for (auto& [target, id] : bound) {
        // A listener called for an earlier target may have destroyed this one since the snapshot.
        if (!target) continue;
        // A target without a page in the frame is not found and gets default corners, so old ones
        // do not linger.
        const TrackedPage* page = frame.page(id);
        target->setStatus(page ? page->status : TargetStatus::NotFound,
                          page ? page->corners : CameraQuad{});
    }
}

void ImageTracker::loseTargets(const Binding& binding) {
    for (const auto& target : binding.objects)
        if (target) target->setStatus(TargetStatus::NotFound, {});
}

}  // namespace brisklet
