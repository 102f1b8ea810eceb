#include "engine/ui/Image.h"

#include <algorithm>

#include "engine/ui/RectTransform.h"

namespace engine {

EnumNames<ImageFillMethod> ReflectEnum(ImageFillMethod*) {
    return {{"None", ImageFillMethod::None}, {"Horizontal", ImageFillMethod::Horizontal}};
}

EnumNames<ImageFillOrigin> ReflectEnum(ImageFillOrigin*) {
    return {{"Left", ImageFillOrigin::Left}, {"Right", ImageFillOrigin::Right}};
}

Image::~Image() = default;

void Image::Draw(UiDrawList& list, float alpha) const {
    const RectTransform* rectTransform = GetRectTransform();
    if (!rectTransform) return;
    UiRect rect = rectTransform->GetRect();
    UiRect uv{0, 0, 1, 1};
    if (fillMethod == ImageFillMethod::Horizontal) {
        const float share = std::clamp(fillAmount, 0.0f, 1.0f);
        if (share <= 0) return;
        const float cut = rect.width * (1 - share);
        rect.width -= cut;
        uv.width = share;
        if (fillOrigin == ImageFillOrigin::Right) {
            rect.x += cut;
            uv.x = 1 - share;
        }
    }
    UiTexture texture;
    if (!sprite.empty()) {
        texture.kind = UiTexture::Kind::Picture;
        texture.name = sprite;
    }
    AddLocalQuad(list, rect, uv, GetDrawColor(alpha), texture);
}

}  // namespace engine
