#pragma once
// The one description of a component's public fields. A component lists its fields once, in
// declaration order, in `fields(Fields&)`; the engine walks that list to remap references when
// it copies a template and to write the state dump. Values go in as JSON; references, lists of
// references, bindings and secrets have their own entries because copies and dumps treat them
// specially.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Math.h"
#include "platform/engine/Ref.h"

namespace brisklet {

struct Binding;

class Fields {
public:
    virtual ~Fields() = default;

    virtual void ref(std::string_view name, RefBase& target) = 0;  // object or component
    virtual void valueJson(std::string_view name, const nlohmann::json& v) = 0;  // plain value
    virtual void secret(std::string_view name,
                        const std::optional<std::string>& v) = 0;  // never dumped
    virtual void binding(std::string_view name, Binding& b) = 0;   // a control's operation
    virtual void beginRefList(std::string_view name) = 0;
    virtual void listRef(RefBase& target) = 0;
    virtual void endRefList() = 0;

    template <class T>
    void refs(std::string_view name, std::vector<T>& list) {  // a list of Ref<...>
        beginRefList(name);
        for (auto& r : list) listRef(r);
        endRefList();
    }
    template <class T>
    void value(std::string_view name, const T& v) {  // anything JSON can hold
        valueJson(name, nlohmann::json(v));
    }
    void value(std::string_view name, const std::optional<std::string>& text) {  // absent is null
        valueJson(name, text ? nlohmann::json(*text) : nlohmann::json(nullptr));
    }
};

void to_json(nlohmann::json& j, const Vec2& v);
void to_json(nlohmann::json& j, const Vec3& v);
void to_json(nlohmann::json& j, const Color& c);

}  // namespace brisklet
