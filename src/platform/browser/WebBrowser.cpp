#include "platform/browser/WebBrowser.h"

#include <emscripten.h>

namespace brisklet {

namespace {

// With noopener the browser hands back no window, so a blocked pop-up cannot be told apart.
EM_JS(void, openInNewTab, (const char* address),
      { window.open(UTF8ToString(address), '_blank', 'noopener,noreferrer'); });

}  // namespace

Result<> NewTabBrowser::hand(const std::string& address) {
    openInNewTab(address.c_str());
    return {};
}

}  // namespace brisklet
