#pragma once
// A picture in memory: width × height RGBA pixels, 8 bits a channel, row by row from the bottom row up
// (pixel (0, 0) is the bottom-left corner, as texture coordinates and the screen count). What a render
// texture or the screen is read into, and what PNG files decode to. A font's atlas is white throughout
// and keeps only its coverage, one byte a pixel (Format::Alpha8): a quarter of the memory, on the CPU
// and in the driver.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/math/Color32.h"

namespace engine {

class Texture2D {
public:
    /// What each pixel keeps: RGBA, or only an alpha over white.
    enum class Format { Rgba32, Alpha8 };

    Texture2D() = default;
    /// A width × height picture filled with `fill`; sizes below 0 count as 0.
    Texture2D(int width, int height, Color32 fill = {});
    /// A white picture whose alpha is `alpha` (width × height bytes, bottom row first); empty when the
    /// sizes and the byte count disagree.
    static Texture2D Alpha8(int width, int height, std::vector<uint8_t> alpha);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return pixels_.empty() && alpha_.empty(); }
    Format GetFormat() const { return format_; }
    /// 4 for RGBA, 1 for an alpha-only picture.
    int BytesPerPixel() const { return format_ == Format::Alpha8 ? 1 : 4; }
    /// Whether every pixel has alpha 255 (false for an empty picture).
    bool IsOpaque() const;

    /// The pixel at column x, row y counted from the bottom; clamped to the edges (transparent black
    /// for an empty picture), so sampling code needs no bounds checks. Alpha8 reads white.
    Color32 GetPixel(int x, int y) const;
    /// Ignored outside the picture; an Alpha8 picture keeps only the alpha.
    void SetPixel(int x, int y, Color32 color);

    /// Every pixel, width × height of them, bottom row first; empty for an Alpha8 picture.
    const std::vector<Color32>& GetPixels() const { return pixels_; }
    std::vector<Color32>& GetPixels() { return pixels_; }
    /// The raw bytes, BytesPerPixel() × width × height, bottom row first.
    const unsigned char* Data() const;
    unsigned char* Data();

    /// Swaps the rows top for bottom (for data that arrives top row first, such as image files).
    void FlipVertically();

private:
    int width_ = 0;
    int height_ = 0;
    Format format_ = Format::Rgba32;
    std::vector<Color32> pixels_;
    std::vector<uint8_t> alpha_;
};

static_assert(sizeof(Color32) == 4, "Texture2D hands its pixels to GL and stb as tightly packed RGBA bytes");

}  // namespace engine
