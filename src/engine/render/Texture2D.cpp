/*
 * Keeps pixels in one vector at index y × width + x; reads clamp to the edges, writes outside are
 * dropped.
 */
#include "engine/render/Texture2D.h"

#include <algorithm>

namespace engine {

Texture2D::Texture2D(int width, int height, Color32 fill)
    : width_(std::max(width, 0)), height_(std::max(height, 0)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_), fill) {
    // A 5 × 0 picture holds no pixels, so both sizes become 0.
    if (pixels_.empty()) width_ = height_ = 0;
}

Color32 Texture2D::GetPixel(int x, int y) const {
    // Without pixels the upper limit below would be -1, which std::clamp does not allow.
    if (pixels_.empty()) return {};
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    return pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

void Texture2D::SetPixel(int x, int y, Color32 color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] = color;
}

void Texture2D::FlipVertically() {
    const auto row = static_cast<std::ptrdiff_t>(width_);
    // With 5 rows, 0 swaps with 4 and 1 with 3; row 2 stays.
    for (int top = 0, bottom = height_ - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(pixels_.begin() + top * row, pixels_.begin() + (top + 1) * row, pixels_.begin() + bottom * row);
}

}  // namespace engine
