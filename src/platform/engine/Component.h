#pragma once
// Components: the behaviours and widgets on screen objects.
//
// A component belongs to one screen object and, through it, to the engine. The engine calls
// its hooks in a fixed order (Engine.h lists the frame) and only while the component is enabled
// and its object is shown in the hierarchy: the creation hook once, when the component exists
// in a live scene (after the scene or copy it came with is wired), the start hook once before
// its first frame hook, then the frame and late-frame hooks every frame, and the destruction
// hook once when it leaves the scene. A component also owns the routines it starts.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/engine/Fields.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"

namespace brisklet {

class Engine;
class ScreenObject;
struct RoutineSlot;

class Component : public EngineObject {
public:
    Component();
    Component(const Component& other);  // copies fields only: no owner, hooks not yet run
    ~Component() override;

    virtual std::string_view typeName() const = 0;         // class name, as dumps show it
    virtual std::shared_ptr<Component> clone() const = 0;  // a copy, for template copies
    virtual void fields(Fields&) {}                        // public fields, in order
    enum class DumpStyle { Nested, Flat };
    virtual DumpStyle dumpStyle() const { return DumpStyle::Nested; }  // widgets dump flat

    virtual void onCreate() {}  // creation hook
    virtual void onStart() {}   // start hook
    // Destruction hook: once, when a component whose creation hook ran leaves the live scene
    // (it, its object or its scene is destroyed). Its object and everything destroyed with it
    // are dead by then, so it can only put right what outlives them (the screen's settings).
    virtual void onDestroy() {}
    // Frame and late-frame hooks. The base's do nothing and tell the engine so, which then
    // leaves the component out of that hook's passes (a long list's rows are mostly labels).
    virtual void onFrame() { m_withoutHook |= kNoFrameHook; }
    virtual void onLateFrame() { m_withoutHook |= kNoLateFrameHook; }

    ScreenObject& object() const { return *m_object; }  // the object it sits on
    Engine& engine() const;                             // valid once the object is in a scene
    bool hasEngine() const;

    bool enabled() const { return m_enabled; }
    void setEnabled(bool e) { m_enabled = e; }
    bool activeAndEnabled() const;  // enabled, and its object shown in the hierarchy

    void startRoutine(Routine routine);  // adopts a routine that has run to its first wait
    std::size_t routineCount() const;    // routines still running

    template <class T>
    T* getComponent() const;  // first component of type T on the same object

    std::uint64_t creationOrder() const { return m_creationOrder; }

private:
    friend class ScreenObject;
    friend class Engine;

    void
    stopAllRoutines();  // the engine's, when it frees the component (never from inside a routine)

    static constexpr std::uint8_t kNoFrameHook = 1, kNoLateFrameHook = 2;

    ScreenObject* m_object = nullptr;
    Engine* m_registeredWith = nullptr;
    std::uint8_t m_withoutHook = 0;  // hooks the component's class leaves to the base
    bool m_enabled = true;
    bool m_created = false;
    bool m_started = false;
    std::uint64_t m_creationOrder;
    std::vector<std::shared_ptr<RoutineSlot>> m_routines;
};

// Base for concrete components: Derived names itself with `static constexpr std::string_view
// kTypeName` and is copied with its copy constructor.
template <class Derived, class Base = Component>
class ComponentOf : public Base {
public:
    std::string_view typeName() const override { return Derived::kTypeName; }
    std::shared_ptr<Component> clone() const override {
        return std::make_shared<Derived>(static_cast<const Derived&>(*this));
    }
};

}  // namespace brisklet
