#pragma once
// A picture in memory: width × height RGBA pixels, 8 bits a channel, row by row from the bottom row up
// (pixel (0, 0) is the bottom-left corner, as texture coordinates and the screen count). What a render
// texture or the screen is read into, and what PNG files decode to.

#include <cstddef>
#include <vector>

#include "engine/math/Color32.h"

namespace engine {

class Texture2D {
public:
    Texture2D() = default;
    /// A width × height picture filled with `fill`; sizes below 0 count as 0.
    Texture2D(int width, int height, Color32 fill = {});

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return pixels_.empty(); }

    /// The pixel at column x, row y counted from the bottom; clamped to the edges (transparent black
    /// for an empty picture), so sampling code needs no bounds checks.
    Color32 GetPixel(int x, int y) const;
    /// Ignored outside the picture.
    void SetPixel(int x, int y, Color32 color);

    /// Every pixel, width × height of them, bottom row first.
    const std::vector<Color32>& GetPixels() const { return pixels_; }
    std::vector<Color32>& GetPixels() { return pixels_; }
    /// The raw RGBA bytes, 4 × width × height, bottom row first.
    const unsigned char* Data() const { return reinterpret_cast<const unsigned char*>(pixels_.data()); }
    unsigned char* Data() { return reinterpret_cast<unsigned char*>(pixels_.data()); }

    /// Swaps the rows top for bottom (for data that arrives top row first, such as image files).
    void FlipVertically();

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<Color32> pixels_;
};

static_assert(sizeof(Color32) == 4, "Texture2D hands its pixels to GL and stb as tightly packed RGBA bytes");

}  // namespace engine
