#pragma once
// The web pages of the demo: the learning platform's web app page, which reads
// "#/LoginByToken/<account>/<token>/ref/<where>" from its address, redeems the temporary token
// with the server and shows who signed in (and, opened without a link, the learning site's
// welcome); and the demo's home page.

#include <string>

#include "platform/base/Result.h"

namespace brisklet {

struct WebPage {
    std::string html;  // self-contained: inline script and style only
    std::string
        contentSecurityPolicy;  // allows exactly that script and style, and same-origin fetch
};

// Built once, on first use; a page whose policy cannot be hashed cannot be served.
const Result<WebPage>& signInPage();
const Result<WebPage>& homePage();

}  // namespace brisklet
