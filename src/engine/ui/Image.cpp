#include "engine/ui/Image.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/state/WorldLocal.h"
#include "engine/render/Png.h"
#include "engine/ui/RectTransform.h"

namespace engine {

EnumNames<ImageFillMethod> ReflectEnum(ImageFillMethod*) {
    return {{"None", ImageFillMethod::None}, {"Horizontal", ImageFillMethod::Horizontal}};
}

EnumNames<ImageFillOrigin> ReflectEnum(ImageFillOrigin*) {
    return {{"Left", ImageFillOrigin::Left}, {"Right", ImageFillOrigin::Right}};
}

EnumNames<ImageType> ReflectEnum(ImageType*) {
    return {{"Simple", ImageType::Simple}, {"Sliced", ImageType::Sliced}};
}

Image::~Image() = default;

Vector2 Image::GetSpriteSize(const std::string& sprite) {
    if (sprite.empty()) return {};
    std::filesystem::path path;
    std::string why;
    // A rejected or missing name is reported once by the GL side when it loads the picture.
    if (!Resources::Locate(sprite, ".png", path, why)) return {};
    // Keyed by file, so another content folder finds its own pictures; per world, as the content is.
    static WorldLocal<std::unordered_map<std::string, Vector2>> sizes;
    auto [found, added] = sizes->try_emplace(path.string());
    if (added) {
        std::vector<uint8_t> bytes;
        if (Resources::LoadBytes(sprite, ".png", bytes, why))
            if (std::optional<Texture2D> picture = Png::Decode(bytes))
                found->second = {static_cast<float>(picture->Width()), static_cast<float>(picture->Height())};
    }
    return found->second;
}

void Image::Draw(UiDrawList& list, float alpha) const {
    const RectTransform* rectTransform = GetRectTransform();
    if (!rectTransform) return;
    UiRect rect = rectTransform->GetRect();
    UiTexture texture;
    if (!sprite.empty()) {
        texture.kind = UiTexture::Kind::Picture;
        texture.name = sprite;
    }
    const float share = fillMethod == ImageFillMethod::Horizontal ? std::clamp(fillAmount, 0.0f, 1.0f) : 1.0f;
    if (share <= 0) return;

    if (imageType == ImageType::Sliced && sliceBorder > 0 && sliceScale > 0) {
        if (sizedSprite_ != sprite) {
            sizedSprite_ = sprite;
            spriteSize_ = GetSpriteSize(sprite);
        }
        // Without a picture there are no corners to keep: the plain colour fills the rectangle.
        if (spriteSize_.x > 0 && spriteSize_.y > 0) {
            const float shown = rect.width * share;
            const bool fromLeft = fillOrigin == ImageFillOrigin::Left;
            const float fillLeft = fromLeft ? rect.x : rect.XMax() - shown;
            const float fillRight = fromLeft ? rect.x + shown : rect.XMax();
            DrawSliced(list, rect, fillLeft, fillRight, GetDrawColor(alpha), texture);
            return;
        }
    }

    UiRect uv{0, 0, 1, 1};
    if (share < 1) {
        const float cut = rect.width * (1 - share);
        rect.width -= cut;
        uv.width = share;
        if (fillOrigin == ImageFillOrigin::Right) {
            rect.x += cut;
            uv.x = 1 - share;
        }
    }
    AddLocalQuad(list, rect, uv, GetDrawColor(alpha), texture);
}

void Image::DrawSliced(UiDrawList& list, const UiRect& rect, float fillLeft, float fillRight, Color drawColor,
                       const UiTexture& texture) const {
    if (rect.width <= 0 || rect.height <= 0) return;
    float corner = sliceBorder * sliceScale;
    // Corners that do not fit shrink alike in both directions, so a round end stays round.
    corner *= std::min({1.0f, rect.width / (2 * corner), rect.height / (2 * corner)});
    // A border past the picture's middle would read the far side's corner.
    const float uBorder = std::min(sliceBorder / spriteSize_.x, 0.5f);
    const float vBorder = std::min(sliceBorder / spriteSize_.y, 0.5f);
    const float xs[4] = {rect.x, rect.x + corner, std::max(rect.x + corner, rect.XMax() - corner), rect.XMax()};
    const float ys[4] = {rect.y, rect.y + corner, std::max(rect.y + corner, rect.YMax() - corner), rect.YMax()};
    const float us[4] = {0, uBorder, 1 - uBorder, 1};
    const float vs[4] = {0, vBorder, 1 - vBorder, 1};
    for (int column = 0; column < 3; ++column) {
        const float x0 = xs[column], x1 = xs[column + 1];
        const float left = std::max(x0, fillLeft), right = std::min(x1, fillRight);
        if (right <= left) continue;
        // The picture is cut where the fill cuts the part, not squeezed into what is left of it.
        const float perX = (us[column + 1] - us[column]) / (x1 - x0);
        const float u0 = us[column] + (left - x0) * perX, u1 = us[column] + (right - x0) * perX;
        for (int row = 0; row < 3; ++row) {
            const float y0 = ys[row], y1 = ys[row + 1];
            if (y1 <= y0) continue;
            AddLocalQuad(list, UiRect::MinMax({left, y0}, {right, y1}), UiRect::MinMax({u0, vs[row]}, {u1, vs[row + 1]}),
                         drawColor, texture);
        }
    }
}

}  // namespace engine
