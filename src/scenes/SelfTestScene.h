#pragma once
// "brisklet_selftest": a small scene with one control of each kind, for checking the
// executable, its scripts and its dumps from outside.

#include <string>

#include "platform/engine/Widgets.h"

namespace brisklet {

class Engine;

class SelfTest : public ComponentOf<SelfTest> {
public:
    static constexpr std::string_view kTypeName = "SelfTest";
    int count = 0;
    std::string name;
    float barValue = 0;
    bool routineDone = false;
    Ref<Text> CountLabel;

    void onStart() override;
    void countUp();
    void setName(InputField& field);
    void setBar(Scrollbar& bar);
    void loadScene(std::string sceneName);
    void fields(Fields& f) override;

private:
    Routine afterOneSecond();
};

void registerSelfTestScene(Engine& engine);

}  // namespace brisklet
