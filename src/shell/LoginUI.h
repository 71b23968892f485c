#pragma once
// The title screen: clears the login state, logs the learner in to the learning platform or
// asks it to reset a forgotten password, and moves on to the top menu, either by itself once
// the start-load object shows after 5 s of running time, or 3 s after a successful login.
// The account name and access token live in the app state (`LoginUI.userId`,
// `LoginUI.theToken`); the password never leaves this component except in the login body.

#include <optional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/ScreenObject.h"
#include "platform/engine/Widgets.h"

namespace brisklet {

class LoginUI : public ComponentOf<LoginUI> {
public:
    static constexpr std::string_view kTypeName = "LoginUI";

    Ref<ScreenObject> nowLoginBG;          // shown while the login request runs
    Ref<ScreenObject> LoginSuccessBG;      // login succeeded
    Ref<ScreenObject> LoginFaildBG;        // login refused by the platform
    Ref<ScreenObject> LoginUnreachableBG;  // the login request itself failed
    Ref<ScreenObject> ForgotPwUI;          // forgot-password panel
    Ref<ScreenObject> nowSending;          // shown while the reset request runs
    Ref<ScreenObject> ResetOKBG;           // reset request accepted
    Ref<ScreenObject> ResetFaildBG;        // reset request failed
    Ref<ScreenObject> StartLoad;           // only its shown flag is read
    bool isFileCopy = false;               // the auto-advance is armed

    void getAccount(InputField& field);
    void getPassword(InputField& field);
    void sendUserData();
    void callRePasswordUI();
    void closeRePassword();
    void rePassword();

    void onStart() override;
    void onFrame() override;
    void fields(Fields& f) override;

    static constexpr double kAutoAdvanceAfter = 5.0;  // seconds of running time
    static constexpr double kResultSeconds = 3.0;     // how long a result panel stays

private:
    Routine doLogin();
    Routine doResetPw();
    std::string loginBody() const;

    std::optional<std::string> userPw;
};

}  // namespace brisklet
