#pragma once
// The learning platform's web app page: it reads "#/LoginByToken/<account>/<token>/ref/<where>"
// from its address, redeems the temporary token with the server and shows who signed in.

#include <string>

namespace brisklet {

struct SignInPage {
    std::string html;  // self-contained: inline script and style only
    std::string
        contentSecurityPolicy;  // allows exactly that script and style, and same-origin fetch
};

const SignInPage& signInPage();  // built once, on first use

}  // namespace brisklet
