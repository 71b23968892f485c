// The hint picture fits its rectangle once, keeping its aspect ratio.

#include <gtest/gtest.h>

#include "ShellTestSupport.h"
#include "shell/HintPicReSize.h"

namespace brisklet::test {
namespace {

struct HintFixture : ShellFixture {
    // The lambda borrows this call's locals and moves the picture out, so the scene is to be built
    // once, before the call returns. The component has done its fitting after the two frames.
    ScreenObject* startWith(TexturePtr picture, Vec2 box) {
        ScreenObject* hint = nullptr;
        start([&](Engine& e, const std::string&) {
            auto root = ScreenObject::createUI("Hint", box);
            root->addComponent<RawImage>()->texture = std::move(picture);
            root->addComponent<HintPicReSize>();
            hint = e.addRoot(root);
        });
        engine.runFrames(2);
        return hint;
    }
};

// Both ratios are width over height. 400 x 300 has 1.33 against 1 for the box, so the width fills
// 200 and the height becomes 200 / 1.33 = 150. With 100 x 100 in 400 x 200, 1 is below 2, so the
// height fills 200 and the picture is enlarged.
TEST_F(HintFixture, FitsTheRelativelyWiderSide) {
    struct Case {
        int w, h;
        Vec2 box, fitted;
        float imgRatio, uiRatio;
    };
    for (const Case& c : std::vector<Case>{
             {400, 300, {200, 200}, {200, 150}, 4.0f / 3, 1},
             {300, 400, {200, 200}, {150, 200}, 0.75f, 1},
             {200, 200, {200, 200}, {200, 200}, 1, 1},
             {100, 100, {400, 200}, {200, 200}, 1, 2},
         }) {
        ScreenObject* hint = startWith(std::make_shared<Texture>(c.w, c.h, "hint"), c.box);
        EXPECT_EQ(hint->size(), c.fitted);
        auto* fit = hint->getComponent<HintPicReSize>();
        EXPECT_EQ(fit->myImgSize, (Vec2{float(c.w), float(c.h)}));
        // The component keeps the box as it was before the fit, not the new size.
        EXPECT_EQ(fit->myUISize, c.box);
        EXPECT_FLOAT_EQ(fit->myImgRatio, c.imgRatio);
        EXPECT_FLOAT_EQ(fit->myUIRatio, c.uiRatio);
        EXPECT_EQ(fit->MyImg->name, "hint");
    }
}

TEST_F(HintFixture, NoPictureOrAnEmptyOneLeavesTheRectangleAndSaysWhy) {
    EXPECT_EQ(startWith(nullptr, {200, 200})->size(), (Vec2{200, 200}));
    // A 0 x 0 picture has no aspect ratio to keep, so the rectangle must stay untouched.
    EXPECT_EQ(startWith(std::make_shared<Texture>(0, 0), {200, 200})->size(), (Vec2{200, 200}));
    EXPECT_TRUE(logHolds("HintPicReSize on Hint"));
}

}  // namespace
}  // namespace brisklet::test
