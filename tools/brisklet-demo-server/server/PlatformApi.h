#pragma once
// The learning platform's side of the app's requests: login, password reset, temporary tokens,
// and the web app page that redeems them. Tokens live in memory only and are never logged.

#include <httplib.h>

#include "server/AccountStore.h"
#include "server/LoginThrottle.h"
#include "server/TokenStore.h"

namespace brisklet {

class PlatformApi {
public:
    PlatformApi(AccountStore accounts, std::chrono::steady_clock::duration temporaryTokenLifetime,
                LoginLimits loginLimits, const Clock& clock);

    void addRoutes(httplib::Server& server);  // every route under "/Quillmere/"

private:
    void logIn(const httplib::Request& request, httplib::Response& response);
    void forgotPassword(const httplib::Request& request, httplib::Response& response);
    void temporaryToken(const httplib::Request& request, httplib::Response& response);
    void checkTemporaryToken(const httplib::Request& request, httplib::Response& response);

    AccountStore m_accounts;
    LoginThrottle m_throttle;
    TokenStore m_accessTokens;
    TokenStore m_temporaryTokens;
};

}  // namespace brisklet
