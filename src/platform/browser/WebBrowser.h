#pragma once
// The hand-off in the browser: the address opens in a new tab, without a reference back to this
// one (noopener), so the web app cannot reach into the app's page.

#include "platform/browser/Browser.h"

namespace brisklet {

class NewTabBrowser final : public Browser {
public:
    void pump(double /*deltaSeconds*/) override {}

private:
    Result<> hand(const std::string& address) override;
};

}  // namespace brisklet
