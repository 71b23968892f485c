#pragma once
// A practice question with two answer groups, A and B: the learner picks one option in each,
// sends, sees the marks (a wrong group shows its right option) and finishes or retries.
//
// It relies on the question template: the groups are objects named kGroupA and kGroupB whose
// children are the options, each with an image (its background) and a second child whose
// image is its mark; this component sits on a grandchild of the question copy's root.

#include "platform/base/Math.h"
#include "platform/engine/Component.h"

namespace brisklet {

class QuestionCtrl : public ComponentOf<QuestionCtrl> {
public:
    static constexpr std::string_view kTypeName = "QuestionCtrl";
    static constexpr std::string_view kGroupA = "QuestionOneAnsA";
    static constexpr std::string_view kGroupB = "QuestionOneAnsB";
    static constexpr std::size_t kMarkChild = 1;

    Color origColor;    // an option not chosen
    Color selectColor;  // the chosen option of a group
    Color wrongColor;   // the right option of a group answered wrongly
    Ref<ScreenObject> RightAnsA;
    Ref<ScreenObject> RightAnsB;
    Ref<ScreenObject> NowAnsA;
    Ref<ScreenObject> NowAnsB;
    Ref<ScreenObject> answerShell;
    Ref<ScreenObject> sendbtn;
    Ref<ScreenObject> ansHint;
    Ref<ScreenObject> finishbtn;
    Ref<ScreenObject> retrybtn;

    void onStart() override;
    void myAnswer(ScreenObject* ansObj);
    void SendAns();
    void retryQues();
    void closeUI();
    void fields(Fields& f) override;

private:
    void markWrong(ScreenObject* rightAns);
};

}  // namespace brisklet
