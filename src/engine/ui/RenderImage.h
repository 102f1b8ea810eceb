#pragma once
// Shows a render texture (what a camera with that targetTexture drew this frame) in its rectangle,
// stretched to fill it: a 3D preview inside a screen, drawn by its own camera. The texture keeps the
// alpha its camera cleared to, so a camera clearing to a transparent colour shows only its models
// over the UI below. Until the texture exists (or in runs without a renderer) it draws nothing.
//
//   {"type": "RenderTexture", "fields": {"name": "ShopPreview", "width": 512, "height": 640}},
//   {"type": "RenderImage", "fields": {"texture": "ShopPreview", "raycastTarget": false}}

#include <string>

#include "engine/content/TypeInfo.h"
#include "engine/ui/Graphic.h"

namespace engine {

class RenderImage final : public Graphic {
public:
    ~RenderImage() override;

    /// Name of the render texture (as a Camera's targetTexture names it).
    std::string texture;

    void Draw(UiDrawList& list, float alpha) const override;

    static void Reflect(TypeInfo<RenderImage>& t) { t.Inherit<Graphic>().Field("texture", &RenderImage::texture); }
};

}  // namespace engine
