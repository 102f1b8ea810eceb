/*
 * Keeps a picture's pixels in one of two vectors, chosen by format_: RGBA pixels or single alpha
 * bytes, while the other stays empty. Reads, writes and the flip branch on that format, and both
 * layouts put pixel (x, y) at index y × width + x.
 */
#include "engine/render/Texture2D.h"

#include <algorithm>

namespace engine {

Texture2D::Texture2D(int width, int height, Color32 fill)
    : width_(std::max(width, 0)), height_(std::max(height, 0)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_), fill) {
    // With one side 0 there are no pixels, so 5 × 0 becomes 0 × 0 and the sizes agree with
    // Empty().
    if (pixels_.empty()) width_ = height_ = 0;
}

Texture2D Texture2D::Alpha8(int width, int height, std::vector<uint8_t> alpha) {
    Texture2D picture;
    // Set before the check, so a rejected picture still reports Alpha8.
    picture.format_ = Format::Alpha8;
    if (width <= 0 || height <= 0 || alpha.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
        return picture;
    picture.width_ = width;
    picture.height_ = height;
    picture.alpha_ = std::move(alpha);
    return picture;
}

bool Texture2D::IsOpaque() const {
    // std::all_of is true for an empty range, so an empty picture needs its own answer.
    if (Empty()) return false;
    if (format_ == Format::Alpha8) return std::all_of(alpha_.begin(), alpha_.end(), [](uint8_t a) { return a == 255; });
    return std::all_of(pixels_.begin(), pixels_.end(), [](const Color32& c) { return c.a == 255; });
}

Color32 Texture2D::GetPixel(int x, int y) const {
    // Must come before the clamps, whose upper bound would be -1 at size 0.
    if (Empty()) return {};
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    const size_t at = static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
    return format_ == Format::Alpha8 ? Color32(255, 255, 255, alpha_[at]) : pixels_[at];
}

void Texture2D::SetPixel(int x, int y, Color32 color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    const size_t at = static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
    if (format_ == Format::Alpha8)
        alpha_[at] = color.a;
    else
        pixels_[at] = color;
}

const unsigned char* Texture2D::Data() const {
    return format_ == Format::Alpha8 ? alpha_.data() : reinterpret_cast<const unsigned char*>(pixels_.data());
}

unsigned char* Texture2D::Data() {
    return format_ == Format::Alpha8 ? alpha_.data() : reinterpret_cast<unsigned char*>(pixels_.data());
}

void Texture2D::FlipVertically() {
    const auto row = static_cast<std::ptrdiff_t>(width_) * BytesPerPixel();
    unsigned char* bytes = Data();
    // The middle row of an odd height stays put: height 5 swaps rows 0 and 4, then 1 and 3.
    for (int top = 0, bottom = height_ - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(bytes + top * row, bytes + (top + 1) * row, bytes + bottom * row);
}

}  // namespace engine
