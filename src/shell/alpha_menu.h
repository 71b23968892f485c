#pragma once
// The menus' component: each operation, bound to a menu button, loads one scene at once; the
// lesson operation also records which package is being opened, the return first empties the
// debug text, and the cloud button hands the learner over to the web app.

#include <string>

#include "platform/engine/Component.h"

namespace brisklet {

class alpha_menu : public ComponentOf<alpha_menu> {
public:
    static constexpr std::string_view kTypeName = "alpha_menu";

    Ref<ScreenObject> NowLoading;  // loading indicator, shown before an AR scene loads

    void btn_lesson(std::string nowlesson);
    void btn_a_menu();
    void btn_b_menu();
    void btn_c_menu();
    void btn_d_menu();
    void btn_e_menu();
    void btn_return();
    void btn_logout();
    void btn_camerahint();
    void btn_menu_class(std::string sceneName);

    void fields(Fields& f) override;

private:
    Routine gotoCloud();
};

}  // namespace brisklet
