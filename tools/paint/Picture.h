#pragma once
// A sprite being painted: RGBA pixels, bottom row first, painted over with anti-aliased shapes. Each
// pixel's coverage is the mean of SUBSAMPLES × SUBSAMPLES samples, each of which blends across its
// own small square by its distance to the edge, so edges are smooth without blurring corners.
//
// Pixels are kept premultiplied (so painting over is one multiply-add); ToRgba8 hands them out as
// straight alpha, which is what the screen UI blends (source alpha, one minus source alpha).

#include <cstdint>
#include <functional>
#include <vector>

#include "paint/Shape.h"
#include "paint/Vec2.h"

namespace paint {

/// A colour with straight (not premultiplied) alpha, each channel 0 to 1.
struct Rgba {
    float r = 1, g = 1, b = 1, a = 1;

    /// The colour of 0xRRGGBB with alpha `a`.
    static constexpr Rgba Hex(uint32_t rgb, float a = 1) {
        return {static_cast<float>((rgb >> 16) & 0xFF) / 255, static_cast<float>((rgb >> 8) & 0xFF) / 255,
                static_cast<float>(rgb & 0xFF) / 255, a};
    }
};

class Picture {
public:
    /// Samples per pixel side.
    static constexpr int SUBSAMPLES = 4;

    /// A fully transparent picture.
    Picture(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }

    /// How much of pixel (x, y), the square from (x, y) to (x + 1, y + 1), lies inside the shape: 0 to 1.
    static float Coverage(const Shape& shape, int x, int y);

    /// Paints `colour` where the shape is, over what is there, its edges by coverage.
    void Fill(const Shape& shape, Rgba colour);
    /// The same with each pixel's colour from `colourAt` (given the pixel's centre).
    void Fill(const Shape& shape, const std::function<Rgba(Vec2)>& colourAt);

    /// A pixel as straight alpha (its colour is meaningless where alpha is 0).
    Rgba At(int x, int y) const;

    /// The pixels as 8-bit straight-alpha RGBA, top row first (the order PNG files hold). Fully
    /// transparent pixels take the colour of the nearest visible ones (white in an empty picture), so
    /// a filtered edge fades out in the shape's own colour instead of darkening.
    std::vector<uint8_t> ToRgba8() const;

private:
    int width_, height_;
    /// Premultiplied, bottom row first.
    std::vector<Rgba> pixels_;
};

}  // namespace paint
