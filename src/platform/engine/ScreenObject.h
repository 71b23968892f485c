#pragma once
// Screen objects: the tree every scene is made of.
//
// An object has a name, a shown flag, an ordered list of children (which it owns), its
// components (which it owns), a transform (local position, Euler rotation in degrees, scale)
// and, for user-interface objects, a rectangle. A rectangle places the object inside its
// parent's rectangle: anchors (fractions of the parent's size), an anchored position (of the
// pivot, relative to the anchor point) and a size delta; the rectangle's actual size is the
// parent's size times the anchor spread plus the size delta. An object with a rectangle derives
// the x and y of its local position from it, so setting either keeps the other in step.
//
// Objects are built detached and enter the live tree through Engine::addRoot or a parent that
// is live; from then on they belong to that engine.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Math.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace brisklet {

class Engine;

struct RectTransform {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};
    Vec2 pivot{0.5f, 0.5f};
};

enum class KeepWorld { No, Yes };

class ScreenObject : public EngineObject {
public:
    explicit ScreenObject(std::string name = "New Game Object");
    ~ScreenObject() override;

    static std::shared_ptr<ScreenObject> create(std::string name);               // plain object
    static std::shared_ptr<ScreenObject> createUI(std::string name, Vec2 size);  // with a rectangle

    // Name and shown flag
    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    bool shown() const { return m_shown; }  // own flag
    bool shownInHierarchy() const;          // own flag and every ancestor's
    void setShown(bool shown);              // a newly shown live object runs its creation hooks
    void show() { setShown(true); }
    void hide() { setShown(false); }

    // Tree
    ScreenObject* parent() const { return m_parent; }
    const std::vector<std::shared_ptr<ScreenObject>>& children() const { return m_children; }
    ScreenObject* child(std::size_t index) const;
    ScreenObject* findChild(std::string_view name) const;  // direct child by name
    ScreenObject* find(std::string_view path) const;       // "A/B/C" below this object
    ScreenObject* root();
    std::shared_ptr<ScreenObject> addChild(
        std::shared_ptr<ScreenObject> child);                              // appends; returns it
    void setParent(ScreenObject* parent, KeepWorld keep = KeepWorld::No);  // nullptr: top level
    std::string path() const;  // names from the root, joined by "/"
    std::size_t siblingIndex() const;
    void forEach(
        const std::function<void(ScreenObject&)>& visit);  // this object, then its subtree in order

    // Components
    template <class T, class... Args>
    T* addComponent(Args&&... args) {
        auto c = std::make_shared<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        attachComponent(std::move(c));
        return raw;
    }
    template <class T>
    T* getComponent() const {
        for (auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && c->alive()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponentsInChildren() const {  // this object and its subtree, in tree order
        std::vector<T*> found;
        const_cast<ScreenObject*>(this)->forEach([&](ScreenObject& o) {
            for (auto& c : o.m_components)
                if (auto* t = dynamic_cast<T*>(c.get()); t && c->alive()) found.push_back(t);
        });
        return found;
    }
    const std::vector<std::shared_ptr<Component>>& components() const { return m_components; }
    void attachComponent(std::shared_ptr<Component> component);
    void removeComponent(Component& component);  // destroys it

    // Transform
    Vec3 localPosition() const;
    void setLocalPosition(Vec3 p);
    Vec3 position() const;  // in the scene's world space
    void setPosition(Vec3 p);
    Vec3 localEulerAngles() const { return m_localEuler; }
    void setLocalEulerAngles(Vec3 degrees) { m_localEuler = degrees; }
    Quat localRotation() const { return Quat::fromEuler(m_localEuler); }
    Quat rotation() const;  // world rotation
    void setRotation(Quat world);
    Vec3 eulerAngles() const { return rotation().toEuler(); }
    Vec3 localScale() const { return m_localScale; }
    void setLocalScale(Vec3 s) { m_localScale = s; }
    Affine localToWorld() const;
    Affine localMatrix() const;

    // Rectangle (objects made with createUI, or given one with addRect)
    bool hasRect() const { return m_rect.has_value(); }
    void addRect(Vec2 size = {100, 100});
    const RectTransform& rect() const { return *m_rect; }
    Vec2 anchoredPosition() const { return m_rect->anchoredPosition; }
    void setAnchoredPosition(Vec2 p) { m_rect->anchoredPosition = p; }
    Vec2 sizeDelta() const { return m_rect->sizeDelta; }
    void setSizeDelta(Vec2 s) { m_rect->sizeDelta = s; }
    Vec2 size() const;     // the rectangle's actual width and height
    void setSize(Vec2 s);  // adjusts the size delta to give that size
    Vec2 pivot() const { return m_rect->pivot; }
    void setPivot(Vec2 p) { m_rect->pivot = p; }
    void setAnchors(Vec2 min, Vec2 max);
    Vec2 anchorMin() const { return m_rect->anchorMin; }
    Vec2 anchorMax() const { return m_rect->anchorMax; }
    Vec2 offsetMin() const;  // lower-left corner relative to the lower-left anchor
    Vec2 offsetMax() const;  // upper-right corner relative to the upper-right anchor
    void setOffsetMin(Vec2 o);
    void setOffsetMax(Vec2 o);
    void stretchToParent();  // anchors 0..1, offsets 0

    // Life in the engine
    bool live() const { return m_engine != nullptr; }
    Engine* engine() const { return m_engine; }
    bool persistent() const { return m_persistent; }

private:
    friend class Engine;
    friend class Component;

    Vec2 parentSize() const;
    Vec2 anchorReference() const;  // local x, y of the anchor reference point in the parent
    void destroyTree();            // marks this subtree and its components dead
    void setEngineTree(Engine* engine);

    std::string m_name;
    bool m_shown = true;
    bool m_persistent = false;
    ScreenObject* m_parent = nullptr;
    Engine* m_engine = nullptr;
    std::vector<std::shared_ptr<ScreenObject>> m_children;
    std::vector<std::shared_ptr<Component>> m_components;
    Vec3 m_localPosition;  // for rectangle objects only z is used
    Vec3 m_localEuler;
    Vec3 m_localScale{1, 1, 1};
    std::optional<RectTransform> m_rect;
};

template <class T>
T* Component::getComponent() const {
    return m_object ? m_object->getComponent<T>() : nullptr;
}

}  // namespace brisklet
