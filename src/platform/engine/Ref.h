#pragma once
// Engine objects (screen objects and components) and weak references to them.
//
// Every engine object is owned by the tree through std::shared_ptr and may be destroyed at any
// time by the app. Destroying marks it dead at once (a reference to it reads as empty from then
// on) and hands it to the engine, which frees it at one point of the frame, so nothing is freed
// under running code. A Ref never keeps its target alive.

#include <memory>

namespace brisklet {

class EngineObject : public std::enable_shared_from_this<EngineObject> {
public:
    EngineObject() = default;
    EngineObject(const EngineObject& other)
        : std::enable_shared_from_this<EngineObject>(other) {}  // a copy is alive and unowned
    EngineObject& operator=(const EngineObject&) = delete;
    virtual ~EngineObject() = default;

    bool alive() const { return m_alive; }  // false once destroyed, until freed

private:
    friend class ScreenObject;
    friend class Engine;
    void markDead() { m_alive = false; }

    bool m_alive = true;
};

// Type-erased weak reference, the form the engine walks when it copies or dumps references.
class RefBase {
public:
    RefBase() = default;
    explicit RefBase(const EngineObject* target) { reset(target); }

    EngineObject* raw() const {  // the live target, or nullptr when none or destroyed
        auto p = m_target.lock();
        return p && p->alive() ? p.get() : nullptr;
    }
    void reset(const EngineObject* target = nullptr) {
        m_target = target ? const_cast<EngineObject*>(target)->weak_from_this()
                          : std::weak_ptr<EngineObject>{};
    }
    void reset(std::weak_ptr<EngineObject> target) { m_target = std::move(target); }
    bool operator==(const RefBase& o) const { return raw() == o.raw(); }

private:
    std::weak_ptr<EngineObject> m_target;
};

template <class T>
class Ref : public RefBase {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const T* target) : RefBase(target) {}
    template <class U>
    Ref(const std::shared_ptr<U>& target) : RefBase(target.get()) {}

    T* get() const { return static_cast<T*>(raw()); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const T* p) const { return get() == p; }
};

}  // namespace brisklet
