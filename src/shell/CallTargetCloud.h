#pragma once
// A lesson's cloud button: hands the learner over to that lesson in the platform's web app.

#include <string>

#include "platform/engine/Component.h"

namespace brisklet {

class CallTargetCloud : public ComponentOf<CallTargetCloud> {
public:
    static constexpr std::string_view kTypeName = "CallTargetCloud";

    std::string nowID;  // the platform's identifier of the lesson this button opens

    void gotoCloud(std::string targetUrl);  // the argument is not used

    void fields(Fields& f) override;

private:
    Routine gotoCloud();
};

}  // namespace brisklet
