/*
 * Builds a JSON snapshot of the engine's state. Control passes from the engine to the objects
 * under its roots, then to their live components, and each component's fields() hands its members
 * in turn to a writer that stores them as JSON keys. References are written as paths instead of
 * being followed, so objects that point at each other cannot trap the dump in a loop.
 */
#include "platform/engine/Dump.h"

#include "platform/engine/Binding.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Widgets.h"

namespace brisklet {

namespace {

// A reference to a component gives the path of the object it sits on, so two components on one
// object read alike. A null target fails both casts and comes out as JSON null.
nlohmann::json pathOf(const RefBase& r) {
    EngineObject* target = r.raw();
    if (auto* o = dynamic_cast<ScreenObject*>(target)) return o->path();
    if (auto* c = dynamic_cast<Component*>(target)) return c->object().path();
    return nullptr;
}

// Writes a component's fields as JSON; secrets that hold a value read "<hidden>".
class DumpFields : public Fields {
public:
    explicit DumpFields(nlohmann::json& out) : m_out(out) {}
    void ref(std::string_view name, RefBase& r) override { m_out[std::string(name)] = pathOf(r); }
    void valueJson(std::string_view name, const nlohmann::json& v) override {
        m_out[std::string(name)] = v;
    }
    // An unset secret is written as null and an empty one as an empty string, so the dump still
    // tells these states apart from a hidden value.
    void secret(std::string_view name, const std::optional<std::string>& v) override {
        m_out[std::string(name)] =
            !v ? nlohmann::json(nullptr) : nlohmann::json(v->empty() ? "" : "<hidden>");
    }
    // The operation decides: without one the whole binding reads null, even if an argument is set.
    // The target is not written.
    void binding(std::string_view name, Binding& b) override {
        m_out[std::string(name)] = b.operation.empty() ? nlohmann::json(nullptr)
                                                       : nlohmann::json{{"operation", b.operation},
                                                                        {"argument", b.argument}};
    }
    // List elements collect in m_list until endRefList() moves them out, so a list must be closed
    // before the next one begins. A list without elements still appears, as an empty array.
    void beginRefList(std::string_view name) override {
        m_listName = name;
        m_list = nlohmann::json::array();
    }
    void listRef(RefBase& r) override { m_list.push_back(pathOf(r)); }
    void endRefList() override { m_out[m_listName] = std::move(m_list); }

private:
    nlohmann::json& m_out;
    std::string m_listName;
    nlohmann::json m_list;
};

}  // namespace

nlohmann::json dumpComponent(Component& component) {
    nlohmann::json entry{{"type", component.typeName()}, {"enabled", component.enabled()}};
    nlohmann::json fields = nlohmann::json::object();
    // The writer keeps a reference to the JSON it fills. Flat components write straight into the
    // entry, so their field names must differ from "type" and "enabled"; nested ones fill a
    // separate object that is moved in only after fields() returns.
    DumpFields writer(component.dumpStyle() == Component::DumpStyle::Flat ? entry : fields);
    component.fields(writer);
    if (component.dumpStyle() == Component::DumpStyle::Nested) entry["fields"] = std::move(fields);
    return entry;
}

nlohmann::json dumpObject(const ScreenObject& o) {
    nlohmann::json j{{"path", o.path()},
                     {"name", o.name()},
                     {"shown", o.shown()},
                     {"shownInHierarchy", o.shownInHierarchy()},
                     {"position", o.position()},
                     {"localPosition", o.localPosition()},
                     {"rotation", o.localEulerAngles()},
                     {"scale", o.localScale()}};
    // The key is left out for other objects rather than written as false.
    if (o.persistent()) j["persistent"] = true;
    if (o.hasRect()) {
        j["rect"] = {{"anchoredPosition", o.anchoredPosition()},
                     {"size", o.size()},
                     {"sizeDelta", o.sizeDelta()},
                     {"offsetMin", o.offsetMin()},
                     {"offsetMax", o.offsetMax()},
                     {"pivot", o.pivot()},
                     {"anchorMin", o.anchorMin()},
                     {"anchorMax", o.anchorMax()}};
    }
    if (auto* text = o.getComponent<Text>()) j["text"] = text->text;
    nlohmann::json components = nlohmann::json::array();
    for (auto& c : o.components())
        if (c->alive()) components.push_back(dumpComponent(*c));
    j["components"] = std::move(components);
    return j;
}

nlohmann::json dumpEngine(const Engine& engine) {
    nlohmann::json objects = nlohmann::json::array();
    engine.forEachObject([&](ScreenObject& o) { objects.push_back(dumpObject(o)); });
    nlohmann::json log = nlohmann::json::array();
    for (auto& e : engine.log().entries())
        log.push_back({{"level", logLevelName(e.level)}, {"text", e.text}});
    // The orientation includes a turn still waiting for the next frame, while width and height
    // change only when that frame begins. Right after a request for landscapeLeft, a dump can
    // still show 1080 by 1920.
    return {{"scene", engine.sceneName()},
            {"frame", engine.frameCount()},
            {"time", engine.time()},
            {"screen",
             {{"width", engine.screenWidth()},
              {"height", engine.screenHeight()},
              {"orientation", orientationName(engine.orientation())},
              {"targetFrameRate", engine.targetFrameRate()},
              {"neverSleep", engine.sleepTimeout() == SleepTimeout::NeverSleep}}},
            {"objects", std::move(objects)},
            {"log", std::move(log)}};
}

}  // namespace brisklet
