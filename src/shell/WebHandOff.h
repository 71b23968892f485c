#pragma once
// The web hand-off shared by the menu's and a lesson's cloud buttons: trade the access token for
// a temporary token at the platform, then open the web app, signed in, at a destination. And
// the one way the shell opens an address in the browser.

#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/Routine.h"

namespace brisklet {

class Engine;

// PlatformServer + "/Quillmere/index.html#/LoginByToken/" + account (as typed) + "/" +
// escaped temporary token + "/ref/" + escaped destination; an absent part adds nothing.
std::string webAppAddress(std::string_view platformServer, const std::optional<std::string>& userId,
                          const std::optional<std::string>& temporaryToken,
                          std::string_view destination);

// The `gotoCloud` routine: reads the access token when it sends the request and the account
// name once the answer is there. The answer is never logged; it carries a token.
Routine gotoCloud(Engine& engine, std::string destination);

// Hands the address to the engine's browser opener; a refusal is an error in the developer
// log, which never shows the address.
void openInBrowser(Engine& engine, const std::string& address);

}  // namespace brisklet
