#include "front/Dump.h"

#include "app/AppState.h"
#include "platform/browser/Browser.h"
#include "platform/engine/Dump.h"
#include "platform/engine/Engine.h"
#include "platform/storage/PreferenceStore.h"

namespace brisklet {

namespace {

// The web app's address carries a temporary token (escaped, so free of "/") just before
// "/ref/"; the dump shows that it was there, not what it was.
std::string withoutToken(const std::string& address) {
    if (address.find("#/LoginByToken/") == std::string::npos) return address;
    auto ref = address.rfind("/ref/");
    if (ref == std::string::npos) return address;
    auto start = address.rfind('/', ref - 1);
    if (start == std::string::npos || start + 1 >= ref) return address;
    return address.substr(0, start + 1) + "<hidden>" + address.substr(ref);
}

}  // namespace

nlohmann::json dumpState(Engine& engine) {
    nlohmann::json j = dumpEngine(engine);
    j["appState"] = engine.require<AppState>().dump();
    nlohmann::json prefs = nlohmann::json::object();
    for (auto& [key, value] : engine.require<PreferenceStore>().all()) prefs[key] = value;
    j["preferences"] = std::move(prefs);
    j["browser"] = nlohmann::json::array();
    for (auto& address : engine.require<Browser>().opened())
        j["browser"].push_back(withoutToken(address));
    return j;
}

}  // namespace brisklet
