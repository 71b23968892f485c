#pragma once
// The engine: owns the clock, the current scene, the persistent objects, the platform services,
// the screen settings, the touch and control input of a frame, and every routine's schedule.
// Everything runs on the thread that calls runFrame(); nothing here is thread-safe.
//
// One frame, in this order:
//   1. The clock advances; services are pumped (fetches, players, audio, tracker).
//   2. Input: this frame's touches and control events reach their bindings.
//   3. Start hooks of shown components that have not started, in creation order.
//   4. Frame hooks, in creation order.
//   5. Routines waiting for the next frame, for seconds that have passed, or for a completion.
//   6. Late-frame hooks, in creation order.
//   7. Drawing (the drawing callback, when one is set).
//   8. Routines waiting for the end of the frame. On the fixed clock, services may then settle
//      their outside work for a bounded real time (see FrameService::settle).
//   9. Destroyed objects are freed; a scene load asked "at once" during this frame replaces the
//      scene now, a background load replaces it at the end of a later frame.
// Components created during a frame get their start hook in the next frame.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "platform/base/Math.h"
#include "platform/base/Service.h"
#include "platform/engine/Component.h"
#include "platform/engine/ScreenObject.h"
#include "platform/log/Log.h"

namespace brisklet {

enum class ClockMode { RealTime, FixedStep };
enum class Orientation { Portrait, LandscapeLeft, LandscapeRight, PortraitUpsideDown };
enum class SleepTimeout { System, NeverSleep };
enum class TouchPhase { Began, Moved, Stationary, Ended };
enum class SceneLoad { AtOnce, Background };

std::string_view orientationName(Orientation o);  // "portrait", "landscapeLeft", ...

struct Touch {
    Vec2 position;       // screen pixels, origin at the lower left
    Vec2 deltaPosition;  // how far it moved since the last frame
    TouchPhase phase = TouchPhase::Began;
};

// A control event queued for the input phase of the next frame.
struct InputEvent {
    std::function<void()> deliver;
};

struct RoutineSlot {
    Component* owner;  // the slot lives inside its owner, so this never dangles
    Routine routine;
    WaitKind kind = WaitKind::None;
    std::uint64_t frame = 0;  // frame in which the wait began
    double until = 0;         // for seconds
    std::shared_ptr<const Completion> completion;
};

class Engine {
public:
    using SceneBuilder = std::function<void(Engine&, const std::string& sceneName)>;

    explicit Engine(Log& log, ClockMode mode = ClockMode::FixedStep);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Frame loop
    void runFrame();  // one whole frame
    void runFrames(int count);
    void setSettleBudget(std::chrono::milliseconds b) {
        m_settleBudget = b;
    }                           // fixed clock: see FrameService::settle
    bool servicesBusy() const;  // a service has outside work under way (FrameService::busy)
    std::uint64_t frameCount() const { return m_frame; }  // frames begun so far
    // When this frame began on the steady clock, whatever the clock mode (for measuring).
    std::chrono::steady_clock::time_point frameBegan() const { return m_frameBegan; }
    double time() const { return m_time; }  // running time at the start of this frame
    double deltaTime() const { return m_delta; }
    void setDrawCallback(std::function<void()> draw) { m_draw = std::move(draw); }

    // Scenes
    void registerScene(std::string name, SceneBuilder builder);
    void registerScenePrefix(std::string prefix,
                             SceneBuilder builder);  // any name with that prefix
    bool hasScene(const std::string& name) const;
    void loadScene(const std::string& name,
                   SceneLoad mode = SceneLoad::AtOnce);  // takes effect in phase 9
    void startWithScene(const std::string& name);  // builds the first scene now, before any frame
    const std::string& sceneName() const { return m_sceneName; }
    const std::vector<std::shared_ptr<ScreenObject>>& roots() const {
        return m_roots;
    }                                                 // persistent first
    ScreenObject* find(std::string_view path) const;  // "Root/Child/..." from the top level
    ScreenObject* findByName(
        std::string_view name) const;  // first object with that name, tree order
    void forEachObject(const std::function<void(ScreenObject&)>& visit) const;

    // Objects
    ScreenObject* addRoot(
        std::shared_ptr<ScreenObject> root);  // enters the live scene; runs creation hooks
    void destroy(ScreenObject* object);       // dead now, freed at the end of the frame
    void destroy(Component* component);
    void markPersistent(ScreenObject* object);  // a top-level object survives scene changes
    // Copies of templates: the whole subtree with its components; references that point inside the
    // copied subtree point at the copies, references outside stay.
    ScreenObject* instantiate(const ScreenObject& original);  // top level, same placement
    ScreenObject* instantiate(const ScreenObject& original, Vec3 position,
                              Vec3 eulerDegrees);  // top level
    ScreenObject* instantiate(const ScreenObject& original,
                              ScreenObject* parent);  // keeps local placement
    ScreenObject* instantiate(const ScreenObject& original, Vec3 position, Vec3 eulerDegrees,
                              ScreenObject* parent);  // world placement

    // Services (the platform's, reached by type)
    template <class T>
    T* addService(std::shared_ptr<T> service) {
        T* raw = service.get();
        m_services[std::type_index(typeid(T))] = service;
        if constexpr (std::is_base_of_v<FrameService, T>) m_pumped.push_back(raw);
        return raw;
    }
    // The service added with addService<T>. Every service is added before the first scene is
    // built, so a missing one is a wiring fault: the program stops with a message naming it.
    template <class T>
    T& require() const {
        auto it = m_services.find(std::type_index(typeid(T)));
        if (it == m_services.end()) missingService(typeid(T));
        return *static_cast<T*>(it->second.get());
    }
    // What the components of one kind share (a budget per frame), made on first use and kept
    // for the engine's life: one per engine, so two engines in a process share nothing.
    template <class T>
    T& sharedState() {
        std::shared_ptr<void>& state = m_sharedStates[std::type_index(typeid(T))];
        if (!state) state = std::make_shared<T>();
        return *static_cast<T*>(state.get());
    }
    Log& log() const { return m_log; }

    // Screen
    int targetFrameRate() const { return m_targetFrameRate; }
    void setTargetFrameRate(int fps) { m_targetFrameRate = fps; }
    SleepTimeout sleepTimeout() const { return m_sleep; }
    void setSleepTimeout(SleepTimeout s) { m_sleep = s; }
    Orientation orientation() const { return m_pendingOrientation.value_or(m_orientation); }
    void setOrientation(Orientation o);  // the screen turns at the start of the next frame
    int screenWidth() const { return m_width; }
    int screenHeight() const { return m_height; }
    const std::string& productName() const { return m_productName; }
    void setProductName(std::string name) { m_productName = std::move(name); }

    // Input
    const std::vector<Touch>& touches() const { return m_touches; }
    void touchBegin(Vec2 position);  // the first touch goes down (next frame)
    void touchMove(Vec2 position);   // the first touch, while down, moves there (next frame)
    void touchEnd();                 // it lifts (next frame)
    void queueInput(std::function<void()> deliver);  // delivered in phase 2 of the next frame

    // Random numbers
    float randomRange(float min, float max);  // uniform in [min, max]
    void seedRandom(std::uint32_t seed) { m_random.seed(seed); }

    // Routines (used by Component)
    void schedule(const std::shared_ptr<RoutineSlot>& slot);

    // Components in creation order (hooks walk a snapshot of this)
    void registerComponent(Component& component);
    void unregisterComponent(Component& component);  // a component going away
    void runCreationHooks(ScreenObject& subtree);    // pending creation hooks of shown components

private:
    friend class ScreenObject;
    [[noreturn]] static void missingService(const std::type_info& type);
    void detachRoot(ScreenObject* object);
    bool isRoot(const ScreenObject* object) const;
    void pumpClockAndServices();
    void deliverInput();
    void runStartHooks();
    void runHook(void (Component::*hook)(), std::vector<Component*>& list, std::uint8_t without);
    void resumeWaiting(std::vector<std::weak_ptr<RoutineSlot>>& queue, bool endOfFrame);
    bool ready(const RoutineSlot& slot, bool endOfFrame) const;
    void resume(RoutineSlot& slot);
    void freeDestroyed();
    void settleServices();
    void applySceneChange();
    void replaceScene(const std::string& name);
    const SceneBuilder* builderFor(const std::string& name) const;
    void updateScreenSize();
    void fitCanvases();
    std::shared_ptr<ScreenObject> copyTree(const ScreenObject& original);
    ScreenObject* placeCopy(std::shared_ptr<ScreenObject> copy, ScreenObject* parent,
                            std::optional<std::pair<Vec3, Quat>> world);

    Log& m_log;
    ClockMode m_clockMode;
    std::uint64_t m_frame = 0;
    std::chrono::steady_clock::time_point m_frameBegan;
    double m_time = 0;
    double m_delta = 0;
    std::optional<double> m_realStart;
    std::chrono::milliseconds m_settleBudget{0};
    double m_fixedBase = 0, m_fixedDelta = 0;
    std::uint64_t m_fixedBaseFrame = 0;
    std::function<void()> m_draw;

    std::map<std::string, SceneBuilder> m_scenes;
    std::vector<std::pair<std::string, SceneBuilder>> m_prefixScenes;
    std::string m_sceneName;
    struct PendingLoad {
        std::string name;
        SceneLoad mode;
        std::uint64_t askedInFrame;
    };
    std::optional<PendingLoad> m_pendingLoad;

    std::vector<std::shared_ptr<ScreenObject>> m_roots;
    std::vector<std::shared_ptr<EngineObject>> m_graveyard;
    // Live components in creation order, and those whose start hook is still due. A component
    // leaves both when it is freed (its destructor tells the engine), never during a frame's hooks.
    std::vector<Component*> m_components;
    std::vector<Component*> m_unstarted;
    // Those of m_components whose frame and late-frame hooks may be their own.
    std::vector<Component*> m_frameHooks;
    std::vector<Component*> m_lateFrameHooks;

    std::vector<std::weak_ptr<RoutineSlot>> m_waitingFrame;  // next frame, seconds, completion
    std::vector<std::weak_ptr<RoutineSlot>> m_waitingEnd;    // end of frame

    std::map<std::type_index, std::shared_ptr<void>> m_services;
    std::vector<FrameService*> m_pumped;
    std::map<std::type_index, std::shared_ptr<void>> m_sharedStates;

    int m_targetFrameRate = 30;
    SleepTimeout m_sleep = SleepTimeout::System;
    Orientation m_orientation = Orientation::Portrait;
    std::optional<Orientation> m_pendingOrientation;
    static constexpr int kPortraitWidth = 1080, kPortraitHeight = 1920;  // the phone held upright
    int m_width = kPortraitWidth, m_height = kPortraitHeight;
    std::string m_productName = "Brisklet AR";

    std::vector<Touch> m_touches;
    std::vector<std::function<void()>> m_pendingTouch;
    std::vector<std::function<void()>> m_input;
    std::mt19937 m_random{12345};
};

}  // namespace brisklet
