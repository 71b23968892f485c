/*
 * Runs the app frame by frame: clock and services, input, component hooks, waiting routines,
 * drawing, then cleanup and a scene change. Hooks run from lists of raw component pointers kept in
 * creation order, and routines from two queues of weak pointers, so every pass works on a copy of
 * its list or takes the queue whole while user code changes the original. Destroyed things move to
 * m_graveyard and are freed near the end of the frame, which keeps pointers to them usable until
 * then. Copies of object trees and scene switches build on the same registration, creation-hook
 * and destruction paths.
 */
#include "platform/engine/Engine.h"

#include <cxxabi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

#include "platform/base/NameTable.h"
#include "platform/engine/Binding.h"
#include "platform/engine/Widgets.h"

namespace brisklet {

namespace {

constexpr double kTimeEpsilon =
    1e-6;  // a wait of S seconds is due when S - 1 microsecond have passed

// The steady clock is used because it never jumps when the system's date or time is set.
double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

void Engine::missingService(const std::type_info& type) {
    int status = 0;
    // The demangled name is allocated with malloc and so is released with free. On failure it is
    // null, the raw type name is printed instead, and free does nothing.
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::fprintf(stderr, "Engine::require: no %s service was added to the engine\n",
                 status == 0 ? name : type.name());
    std::free(name);
    std::abort();
}

std::string_view orientationName(Orientation o) {
    static constexpr auto kNames = nameTable<Orientation>({
        {Orientation::Portrait, "portrait"},
        {Orientation::LandscapeLeft, "landscapeLeft"},
        {Orientation::LandscapeRight, "landscapeRight"},
        {Orientation::PortraitUpsideDown, "portraitUpsideDown"},
    });
    return kNames.name(o);
}

Engine::Engine(Log& log, ClockMode mode) : m_log(log), m_clockMode(mode) {}

Engine::~Engine() {
    // Routines first, then objects, so no routine outlives what it refers to. Components that
    // somebody else still holds are told the engine is gone.
    for (Component* c : m_components) c->stopAllRoutines();
    for (Component* c : std::exchange(m_components, {})) c->m_registeredWith = nullptr;
    // The raw-pointer lists are emptied before m_roots and m_graveyard let go of the components
    // they point at.
    m_unstarted.clear();
    m_frameHooks.clear();
    m_lateFrameHooks.clear();
    m_roots.clear();
    m_graveyard.clear();
}

// --- frame ---

void Engine::runFrame() {
    // The order is a contract. Start hooks come before frame hooks, so a component can get both in
    // one frame; routines that wait for the end of the frame resume after drawing; destroyed
    // things are freed once no hook or routine of this frame is running; and the scene changes
    // last, so one frame never mixes two scenes.
    pumpClockAndServices();
    deliverInput();
    runStartHooks();
    runHook(&Component::onFrame, m_frameHooks, Component::kNoFrameHook);
    resumeWaiting(m_waitingFrame, false);
    runHook(&Component::onLateFrame, m_lateFrameHooks, Component::kNoLateFrameHook);
    if (m_draw) m_draw();
    resumeWaiting(m_waitingEnd, true);
    settleServices();
    freeDestroyed();
    applySceneChange();
}

void Engine::settleServices() {
    if (m_clockMode != ClockMode::FixedStep || m_settleBudget.count() <= 0) return;
    // One deadline covers all services together: with a budget of 100 ms, a first service that
    // takes 70 ms leaves 30 ms for the second, and once nothing is left the rest are not asked.
    auto deadline = std::chrono::steady_clock::now() + m_settleBudget;
    for (FrameService* s : m_pumped) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        s->settle(left);
    }
}

bool Engine::servicesBusy() const {
    return std::any_of(m_pumped.begin(), m_pumped.end(), [](FrameService* s) { return s->busy(); });
}

void Engine::runFrames(int count) {
    for (int i = 0; i < count; ++i) runFrame();
}

void Engine::pumpClockAndServices() {
    ++m_frame;
    m_frameBegan = std::chrono::steady_clock::now();
    if (m_clockMode == ClockMode::FixedStep) {
        // Time is a multiple of the step since the rate last changed, so it carries no rounding
        // drift.
        m_delta = 1.0 / (m_targetFrameRate > 0 ? m_targetFrameRate : 30);
        // A new rate starts a new base at the last frame's time. After 60 frames at 30 per second
        // the time is 2.0; if the rate then becomes 60, frame 61 gets base 2.0, base frame 60 and
        // time 2.0 + 1/60. Without the new base, all earlier frames would be recounted at the new
        // step and time would jump.
        if (m_delta != m_fixedDelta) {
            m_fixedBase = m_time;
            m_fixedBaseFrame = m_frame - 1;
            m_fixedDelta = m_delta;
        }
        m_time = m_fixedBase + static_cast<double>(m_frame - m_fixedBaseFrame) * m_delta;
    } else {
        double now = steadySeconds();
        // Real time counts from the first frame, not from the engine's construction, so loading
        // before it does not show up as a large first delta.
        if (!m_realStart) m_realStart = now;
        double t = now - *m_realStart;
        m_delta = m_frame == 1 ? 0 : t - m_time;
        m_time = t;
    }
    // A requested orientation takes effect here, before canvases are fitted and services pumped,
    // so the screen size stays the same for the rest of the frame.
    if (m_pendingOrientation) {
        m_orientation = *std::exchange(m_pendingOrientation, std::nullopt);
        updateScreenSize();
    }
    fitCanvases();
    for (FrameService* s : m_pumped) s->pump(m_delta);
}

void Engine::deliverInput() {
    // Touches: an ended touch goes away, a begun one becomes stationary, then this frame's
    // changes apply, so a new touch is in its beginning phase for exactly one frame.
    std::erase_if(m_touches, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
    for (auto& t : m_touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    // The queue is exchanged for an empty one before it runs, so whatever a callback queues waits
    // for the next frame. Touch changes go first, so the queued input callbacks already see this
    // frame's touches.
    for (auto& change : std::exchange(m_pendingTouch, {})) change();
    for (auto& deliver : std::exchange(m_input, {})) deliver();
}

void Engine::runStartHooks() {
    // A snapshot: start hooks may create components, whose start comes in the next frame.
    auto snapshot = m_unstarted;
    for (Component* c : snapshot) {
        // Components that are hidden or disabled, or whose creation hook has not run, stay in
        // m_unstarted and are tried again every frame.
        if (!c->m_created || c->m_started || !c->activeAndEnabled()) continue;
        // Set before the call, so the component counts as started even while its own start hook
        // runs.
        c->m_started = true;
        c->onStart();
    }
    std::erase_if(m_unstarted, [](Component* c) { return c->m_started; });
}

void Engine::runHook(void (Component::*hook)(), std::vector<Component*>& list,
                     std::uint8_t without) {
    // Hooks may create components, which would invalidate iterators into the live list; the copy
    // also means that newcomers wait for a later pass.
    auto snapshot = list;
    bool found = false;
    for (Component* c : snapshot) {
        if (!c->m_started || !c->activeAndEnabled()) continue;
        (c->*hook)();
        // A class that does not override the hook runs the base version once, which sets its bit
        // in m_withoutHook. The component is then taken off this list after the loop, so later
        // frames skip it at no cost.
        found = found || (c->m_withoutHook & without);
    }
    if (found) std::erase_if(list, [without](Component* c) { return c->m_withoutHook & without; });
}

// --- routines ---

void Engine::schedule(const std::shared_ptr<RoutineSlot>& slot) {
    // The request is moved out of the routine and reset, so the next wait starts from a blank one.
    // The current frame and time are noted with it, since ready() measures the wait from them.
    WaitRequest& w = slot->routine.wait();
    slot->kind = w.kind;
    slot->frame = m_frame;
    slot->until = m_time + w.seconds;
    slot->completion = std::move(w.completion);
    w = {};
    (slot->kind == WaitKind::EndOfFrame ? m_waitingEnd : m_waitingFrame).push_back(slot);
}

bool Engine::ready(const RoutineSlot& slot, bool endOfFrame) const {
    if (endOfFrame) return true;  // the end-of-frame queue was taken whole before this pass
    // A routine that begins to wait in a frame hook joins the queue before that same frame's pass.
    // This check holds it until the next frame, so even a wait of zero seconds lasts one frame.
    if (m_frame <= slot.frame) return false;
    switch (slot.kind) {
        case WaitKind::Seconds:
            // For example, 0.1 s asked for at 1/30 s is due at 4/30 s. Rounding can put the sum a
            // hair above the clock's value, and without the tolerance the routine would resume a
            // frame late.
            return m_time + kTimeEpsilon >= slot.until;
        case WaitKind::Completion:
            // A wait on a null completion counts as finished, so the routine goes on in the next
            // frame.
            return !slot.completion || slot.completion->isDone();
        default:
            return true;
    }
}

void Engine::resumeWaiting(std::vector<std::weak_ptr<RoutineSlot>>& queue, bool endOfFrame) {
    // The queue is taken whole: routines that wait again during this pass go to the next one.
    auto current = std::exchange(queue, {});
    std::vector<std::weak_ptr<RoutineSlot>> notYet;
    for (auto& weak : current) {
        auto slot = weak.lock();
        // Entries whose slot is gone or whose owner is dead are dropped from the queue here;
        // destroying a component needs no search through the queues.
        if (!slot || !slot->owner->alive()) continue;
        if (!ready(*slot, endOfFrame)) {
            notYet.push_back(slot);
            continue;
        }
        resume(*slot);
    }
    // Those still waiting go back in front of the ones that joined during the pass, so routines
    // keep the order in which they began to wait.
    queue.insert(queue.begin(), notYet.begin(), notYet.end());
}

void Engine::resume(RoutineSlot& slot) {
    auto& owned = slot.owner->m_routines;
    auto keep = std::find_if(owned.begin(), owned.end(), [&](auto& s) { return s.get() == &slot; });
    // The owner no longer lists the routine, so it has been stopped and must not run again.
    if (keep == owned.end()) return;
    std::shared_ptr<RoutineSlot> hold = *keep;  // the owner may drop it while it runs
    // The finished completion is released before the routine runs on, so the slot does not keep it
    // alive through the next wait.
    slot.completion.reset();
    slot.routine.resume();
    if (!slot.routine.done()) {
        schedule(hold);
        return;
    }
    // An exception that ended the routine is logged under its owner's type name and goes no
    // further: the frame and the other routines continue, and the slot is removed as for a normal
    // end.
    if (auto err = slot.routine.error()) {
        try {
            std::rethrow_exception(err);
        } catch (const std::exception& e) {
            m_log.error(std::string(slot.owner->typeName()) + " routine failed: " + e.what());
        } catch (...) {
            m_log.error(std::string(slot.owner->typeName()) + " routine failed");
        }
    }
    std::erase(slot.owner->m_routines, hold);
}

// --- components ---

namespace {
// Kept in creation order, which hooks follow.
void insertInCreationOrder(std::vector<Component*>& list, Component& c) {
    // Finds the first component with a higher order: into 3, 7, 9 a component of order 8 goes
    // before the 9. A copy or scene that registers its components in another order thus still ends
    // up sorted.
    auto pos = std::upper_bound(
        list.begin(), list.end(), c.creationOrder(),
        [](std::uint64_t order, Component* o) { return order < o->creationOrder(); });
    list.insert(pos, &c);
}
}  // namespace

void Engine::registerComponent(Component& component) {
    if (component.m_registeredWith) return;
    component.m_registeredWith = this;
    insertInCreationOrder(m_components, component);
    // A component that has already started is not queued again, so registering it anew cannot run
    // its start hook twice.
    if (!component.m_started) insertInCreationOrder(m_unstarted, component);
    if (!(component.m_withoutHook & Component::kNoFrameHook))
        insertInCreationOrder(m_frameHooks, component);
    if (!(component.m_withoutHook & Component::kNoLateFrameHook))
        insertInCreationOrder(m_lateFrameHooks, component);
}

void Engine::unregisterComponent(Component& component) {
    std::erase(m_components, &component);
    std::erase(m_unstarted, &component);
    std::erase(m_frameHooks, &component);
    std::erase(m_lateFrameHooks, &component);
    component.m_registeredWith = nullptr;
}

void Engine::runCreationHooks(ScreenObject& subtree) {
    // Candidates are gathered before any hook runs, because hooks may change the tree being
    // walked, and the shared pointers keep them in memory throughout.
    std::vector<std::shared_ptr<Component>> pending;
    subtree.forEach([&](ScreenObject& o) {
        if (!o.shownInHierarchy()) return;
        for (auto& c : o.m_components)
            if (!c->m_created && c->alive()) pending.push_back(c);
    });
    std::sort(pending.begin(), pending.end(),
              [](auto& a, auto& b) { return a->m_creationOrder < b->m_creationOrder; });
    for (auto& c : pending) {
        // Checked again because an earlier hook in this loop may have destroyed or hidden this
        // component's object, or already run its creation hook through a nested call.
        if (c->m_created || !c->alive() || !c->m_object->shownInHierarchy()) continue;
        // Set before the hook, so a nested pass over the same subtree skips this component.
        c->m_created = true;
        c->onCreate();
    }
}

// --- objects ---

ScreenObject* Engine::addRoot(std::shared_ptr<ScreenObject> root) {
    ScreenObject* raw = root.get();
    if (raw->m_parent) raw->setParent(nullptr);
    // Being a root already makes the call a no-op, so an object is listed once at most.
    if (isRoot(raw)) return raw;
    m_roots.push_back(root);
    // A canvas gets its size before the creation hooks, which can then rely on it.
    if (auto* canvas = raw->getComponent<Canvas>()) canvas->fit(m_width, m_height);
    // An object that already belongs to an engine was merely moved to the top level, so its tree
    // is not attached again and no creation hooks are run for it here.
    if (!raw->m_engine) {
        raw->setEngineTree(this);
        if (raw->shownInHierarchy()) runCreationHooks(*raw);
    }
    return raw;
}

void Engine::detachRoot(ScreenObject* object) {
    std::erase_if(m_roots, [&](auto& r) { return r.get() == object; });
}

bool Engine::isRoot(const ScreenObject* object) const {
    return std::any_of(m_roots.begin(), m_roots.end(), [&](auto& r) { return r.get() == object; });
}

void Engine::destroy(ScreenObject* object) {
    if (!object || !object->alive()) return;
    // Unlinking below may drop the last owner, so this reference keeps the object in memory until
    // the graveyard holds it. A second call on a dead object returns above and cannot bury it
    // twice.
    auto shared = std::static_pointer_cast<ScreenObject>(object->shared_from_this());
    object->destroyTree();
    if (ScreenObject* parent = object->m_parent) {
        std::erase(parent->m_children, shared);
        object->m_parent = nullptr;
    } else {
        detachRoot(object);
    }
    m_graveyard.push_back(shared);
}

void Engine::destroy(Component* component) {
    if (!component || !component->alive()) return;
    // Marked dead before its destruction hook runs, so a hook that destroys the component again
    // returns at the first check.
    component->markDead();
    auto& list = component->m_object->m_components;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& c) { return c.get() == component; });
    if (it == list.end()) return;
    m_graveyard.push_back(*it);
    list.erase(it);
    // The hook pairs with the creation hook: a component that was never created, such as one on an
    // object never shown, gets neither.
    if (component->m_created) component->onDestroy();
}

void Engine::freeDestroyed() {
    if (!m_graveyard.empty()) {
        // Taken out first, so anything destroyed while these are being freed lands in a fresh list
        // for the next call. Components destroyed on their own have their routines stopped
        // explicitly, which works even if somebody else still holds them.
        auto dead = std::exchange(m_graveyard, {});
        for (auto& o : dead)
            if (auto* c = dynamic_cast<Component*>(o.get())) c->stopAllRoutines();
        dead.clear();  // objects stop their components' routines in their destructors
    }
}

void Engine::markPersistent(ScreenObject* object) {
    if (!object || !object->alive()) return;
    // replaceScene() looks at the persistent flag of roots only, so a child could not survive by
    // its own flag; it survives with its root.
    if (object->m_parent || !isRoot(object)) {
        m_log.warning("Only a top-level object can survive scene changes: '" + object->path() +
                      "'");
        return;
    }
    object->m_persistent = true;
}

std::shared_ptr<ScreenObject> Engine::copyTree(const ScreenObject& original) {
    // Pass 1: copy objects and components, remembering what became what.
    std::unordered_map<const EngineObject*, std::shared_ptr<EngineObject>> copies;
    std::vector<Component*> copiedComponents;
    std::function<std::shared_ptr<ScreenObject>(const ScreenObject&)> copyObject =
        [&](const ScreenObject& from) {
            // The new objects have no engine yet, so no hook runs while the copy is half built.
            // The persistent flag is not carried over.
            auto to = std::make_shared<ScreenObject>(from.m_name);
            to->m_shown = from.m_shown;
            to->m_localPosition = from.m_localPosition;
            to->m_localEuler = from.m_localEuler;
            to->m_localScale = from.m_localScale;
            to->m_rect = from.m_rect;
            copies[&from] = to;
            for (auto& c : from.m_components) {
                if (!c->alive()) continue;
                auto cc = c->clone();
                cc->m_object = to.get();
                copies[c.get()] = cc;
                copiedComponents.push_back(cc.get());
                to->m_components.push_back(std::move(cc));
            }
            for (auto& child : from.m_children) {
                auto cc = copyObject(*child);
                cc->m_parent = to.get();
                to->m_children.push_back(cc);
            }
            return to;
        };
    auto top = copyObject(original);

    // Pass 2: references into the copied subtree now point at the copies.
    class Remap : public Fields {
    public:
        explicit Remap(decltype(copies)& m) : m_map(m) {}
        void ref(std::string_view, RefBase& r) override { remap(r); }
        // Plain values and secrets need no work, as clone() has already copied them; only
        // references differ between the copy and its original.
        void valueJson(std::string_view, const nlohmann::json&) override {}
        void secret(std::string_view, const std::optional<std::string>&) override {}
        void binding(std::string_view, Binding& b) override { remap(b.target); }
        void beginRefList(std::string_view) override {}
        void listRef(RefBase& r) override { remap(r); }
        void endRefList() override {}

    private:
        void remap(RefBase& r) {
            // Only targets inside the copied subtree are in the map. In a copied list row, a
            // button bound to the row's own component now acts on the copy, while one bound to a
            // component elsewhere keeps its target.
            if (auto it = m_map.find(r.raw()); it != m_map.end()) r.reset(it->second);
        }
        decltype(copies)& m_map;
    } remap(copies);
    // Runs after the whole tree is copied, because a component may refer to one that comes later
    // in it.
    for (Component* c : copiedComponents) c->fields(remap);
    return top;
}

ScreenObject* Engine::placeCopy(std::shared_ptr<ScreenObject> copy, ScreenObject* parent,
                                std::optional<std::pair<Vec3, Quat>> world) {
    // Placed before it enters the live tree, so its creation hooks see where it stands.
    if (world) {
        // The parent is set only for the two setters, so they work against the place where the
        // copy will hang. It is cleared again because setParent() has to make the real link,
        // including the parent's list of children.
        copy->m_parent = parent;
        copy->setPosition(world->first);
        copy->setRotation(world->second);
        copy->m_parent = nullptr;
    }
    if (parent) {
        copy->setParent(parent);
    } else {
        addRoot(copy);
    }
    return copy.get();
}

ScreenObject* Engine::instantiate(const ScreenObject& original) {
    // The copy becomes a root, so it is given the original's world placement: a child at (5, 0, 0)
    // under an unrotated, unscaled parent at (10, 0, 0) is copied to (15, 0, 0).
    return placeCopy(copyTree(original), nullptr,
                     std::pair{original.position(), original.rotation()});
}

ScreenObject* Engine::instantiate(const ScreenObject& original, Vec3 position, Vec3 euler) {
    return instantiate(original, position, euler, nullptr);
}

ScreenObject* Engine::instantiate(const ScreenObject& original, ScreenObject* parent) {
    // No world placement is given, so the copy keeps the original's local position, rotation and
    // scale as the values it brings to the new parent.
    return placeCopy(copyTree(original), parent, std::nullopt);
}

ScreenObject* Engine::instantiate(const ScreenObject& original, Vec3 position, Vec3 euler,
                                  ScreenObject* parent) {
    return placeCopy(copyTree(original), parent, std::pair{position, Quat::fromEuler(euler)});
}

ScreenObject* Engine::find(std::string_view path) const {
    auto slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (auto& r : m_roots) {
        if (r->name() != first) continue;
        if (slash == std::string_view::npos) return r.get();
        // Several roots may share a name, so when the rest of the path is missing under one, the
        // search goes on with the next. "Menu/Panel/Ok" looks for "Panel/Ok" under each root named
        // "Menu".
        if (ScreenObject* found = r->find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

ScreenObject* Engine::findByName(std::string_view name) const {
    ScreenObject* found = nullptr;
    forEachObject([&](ScreenObject& o) {
        // The walk cannot stop early, so the first match in visiting order is kept and later ones
        // are ignored.
        if (!found && o.name() == name) found = &o;
    });
    return found;
}

void Engine::forEachObject(const std::function<void(ScreenObject&)>& visit) const {
    // The copied list lets the visitor add or destroy roots during the walk and keeps the visited
    // ones in memory.
    auto roots = m_roots;
    for (auto& r : roots) r->forEach(visit);
}

// --- scenes ---

void Engine::registerScene(std::string name, SceneBuilder builder) {
    m_scenes[std::move(name)] = std::move(builder);
}

void Engine::registerScenePrefix(std::string prefix, SceneBuilder builder) {
    m_prefixScenes.emplace_back(std::move(prefix), std::move(builder));
}

const Engine::SceneBuilder* Engine::builderFor(const std::string& name) const {
    if (auto it = m_scenes.find(name); it != m_scenes.end()) return &it->second;
    // An exact name wins over prefixes, and among prefixes the first registered one wins. The name
    // must be longer than the prefix: "level-" serves "level-3" but not "level-" itself.
    for (auto& [prefix, builder] : m_prefixScenes)
        if (name.size() > prefix.size() && name.starts_with(prefix)) return &builder;
    return nullptr;
}

bool Engine::hasScene(const std::string& name) const { return builderFor(name) != nullptr; }

void Engine::loadScene(const std::string& name, SceneLoad mode) {
    if (!hasScene(name)) {
        m_log.error("No scene named '" + name + "': the current scene stays");
        return;
    }
    // A load at once wins over a background load asked for in the same frame.
    if (m_pendingLoad && m_pendingLoad->mode == SceneLoad::AtOnce && mode == SceneLoad::Background)
        return;
    // Only noted here, since the caller may belong to the scene that will go; applySceneChange()
    // acts on it at the end of a frame. Otherwise a later request replaces an earlier one.
    m_pendingLoad = PendingLoad{name, mode, m_frame};
}

void Engine::startWithScene(const std::string& name) {
    if (!hasScene(name)) {
        m_log.error("No scene named '" + name + "'");
        return;
    }
    // Switches immediately and frees the old objects, so this must not be called from a hook or
    // routine; loadScene() is the way from there.
    replaceScene(name);
}

void Engine::applySceneChange() {
    if (!m_pendingLoad) return;
    // A background load asked for in frame 10 is applied at the end of frame 11, while one at once
    // is applied at the end of frame 10.
    if (m_pendingLoad->mode == SceneLoad::Background && m_pendingLoad->askedInFrame >= m_frame)
        return;
    // Cleared before the builder runs, so a scene that asks for another one while being built
    // leaves that request pending for a later frame.
    std::string name = std::exchange(m_pendingLoad, std::nullopt)->name;
    replaceScene(name);
}

void Engine::replaceScene(const std::string& name) {
    // destroy() removes entries from m_roots, so the loop needs its own copy.
    auto roots = m_roots;
    for (auto& r : roots)
        if (!r->m_persistent) destroy(r.get());
    // The old scene is freed before the new one is built, so the two are not in memory together.
    // The builder is used without a null check: callers must have confirmed the name with
    // hasScene().
    freeDestroyed();
    m_sceneName = name;
    const SceneBuilder* builder = builderFor(name);
    (*builder)(*this, name);
}

// --- screen and input ---

void Engine::setOrientation(Orientation o) { m_pendingOrientation = o; }

void Engine::fitCanvases() {
    for (auto& r : m_roots)
        if (auto* canvas = r->getComponent<Canvas>()) canvas->fit(m_width, m_height);
}

void Engine::updateScreenSize() {
    bool landscape =
        m_orientation == Orientation::LandscapeLeft || m_orientation == Orientation::LandscapeRight;
    m_width = landscape ? kPortraitHeight : kPortraitWidth;
    m_height = landscape ? kPortraitWidth : kPortraitHeight;
}

void Engine::touchBegin(Vec2 position) {
    m_pendingTouch.push_back([this, position] {
        // At most one touch is tracked; a new one replaces whatever was there.
        m_touches.clear();
        m_touches.push_back({position, {}, TouchPhase::Began});
    });
}

void Engine::touchMove(Vec2 position) {
    m_pendingTouch.push_back([this, position] {
        if (m_touches.empty() || m_touches.front().phase == TouchPhase::Ended) return;
        Touch& t = m_touches.front();
        // Several moves in one frame add up: from x 10 to 12 and then to 15 gives a delta of 5,
        // not 3.
        t.deltaPosition = t.deltaPosition + (position - t.position);
        t.position = position;
        // A touch that went down this frame stays in its beginning phase.
        if (t.phase != TouchPhase::Began) t.phase = TouchPhase::Moved;
    });
}

void Engine::touchEnd() {
    m_pendingTouch.push_back([this] {
        // The touch stays listed as ended for the rest of this frame, so hooks can see it, and is
        // removed by the next deliverInput().
        for (auto& t : m_touches) t.phase = TouchPhase::Ended;
    });
}

void Engine::queueInput(std::function<void()> deliver) { m_input.push_back(std::move(deliver)); }

float Engine::randomRange(float min, float max) {
    // The distribution requires min to be no greater than max.
    std::uniform_real_distribution<float> d(min, max);
    return d(m_random);
}

}  // namespace brisklet
