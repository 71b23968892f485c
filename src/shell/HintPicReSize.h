#pragma once
// Fits the picture of its raw image into the rectangle laid out in the scene, once, keeping the
// picture's aspect ratio: the relatively wider side fills the rectangle.

#include "platform/base/Math.h"
#include "platform/base/Texture.h"
#include "platform/engine/Component.h"

namespace brisklet {

class HintPicReSize : public ComponentOf<HintPicReSize> {
public:
    static constexpr std::string_view kTypeName = "HintPicReSize";

    TexturePtr MyImg;      // the picture of this object's raw image
    Vec2 myImgSize;        // its width and height in texels
    float myImgRatio = 0;  // width / height
    Vec2 myUISize;         // the rectangle's size as laid out
    float myUIRatio = 0;   // width / height

    void onStart() override;
    void fields(Fields& f) override;
};

// The size that fits a `picture` sized picture into `box`, keeping its aspect ratio.
Vec2 fitInside(Vec2 picture, Vec2 box);

}  // namespace brisklet
