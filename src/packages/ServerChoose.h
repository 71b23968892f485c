#pragma once
// The content server chooser of a package screen: two buttons, of which the current server's
// cannot be pressed and shows as the chosen one. A choice lasts as long as the screen's
// DownLoadCtrl; it is never stored.

#include <string>

#include "packages/DownLoadCtrl.h"
#include "platform/engine/Component.h"
#include "platform/engine/Widgets.h"

namespace brisklet {

class ServerChoose : public ComponentOf<ServerChoose> {
public:
    static constexpr std::string_view kTypeName = "ServerChoose";

    Ref<DownLoadCtrl> MyDLCtrl;
    Ref<ScreenObject> ServerChooseObj;
    Ref<Button> ChinaServer;
    Ref<Button> GlobelServer;

    void onStart() override;  // marks the server DownLoadCtrl chose when it was created
    void SetServer(std::string nowServer);
    void OpenUI();
    void CloseUI();

    void fields(Fields& f) override;

private:
    void markCurrent(std::string_view server);
};

}  // namespace brisklet
