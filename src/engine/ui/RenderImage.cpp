/*
 * Adds one quad showing the whole named render texture across the element's rectangle, or nothing
 * when the rectangle or the name is lacking.
 */
#include "engine/ui/RenderImage.h"

#include "engine/ui/RectTransform.h"

namespace engine {

RenderImage::~RenderImage() = default;

void RenderImage::Draw(UiDrawList& list, float alpha) const {
    const RectTransform* rectTransform = GetRectTransform();
    if (!rectTransform || texture.empty()) return;
    UiTexture source;
    source.kind = UiTexture::Kind::RenderTexture;
    source.name = texture;
    AddLocalQuad(list, rectTransform->GetRect(), {0, 0, 1, 1}, GetDrawColor(alpha), source);
}

}  // namespace engine
