#include "shell/WebHandOff.h"

#include "app/AppState.h"
#include "app/Config.h"
#include "platform/browser/Browser.h"
#include "platform/engine/Engine.h"
#include "platform/fetch/Escape.h"
#include "platform/fetch/Fetch.h"
#include "shell/PlatformResponse.h"

namespace brisklet {

std::string webAppAddress(std::string_view platformServer, const std::optional<std::string>& userId,
                          const std::optional<std::string>& temporaryToken,
                          std::string_view destination) {
    return std::string(platformServer) + "/Quillmere/index.html#/LoginByToken/" + join(userId) +
           "/" + join(urlEscape(temporaryToken)) + "/ref/" + urlEscape(destination);
}

Routine gotoCloud(Engine& engine, std::string destination) {
    const std::string server = Config::of(engine).platformServer;
    auto fetch = fetchService(engine).get(
        server + "/Quillmere/Account/TemporaryToken",
        {{"X-HTTP-Method-Override", "GET"},
         {"Authorization", "Bearer " + join(AppState::of(engine).LoginUI.theToken)}});
    co_await waitFor(fetch);
    auto answer = responseObject(*fetch, engine.log(), "Temporary token request");
    if (!answer) co_return;
    const std::string address = webAppAddress(server, AppState::of(engine).LoginUI.userId,
                                              memberText(*answer, "data"), destination);
    if (auto* browser = engine.service<Browser>())
        browser->open(address);
    else
        engine.log().error("No browser to open the web app in");
}

}  // namespace brisklet
