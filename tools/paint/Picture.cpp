/*
 * Rasterises shapes into a grid of float pixels and exports them as bytes. Fill asks Coverage how
 * much of a pixel the shape covers and lays the colour over what is there, so the order of fills
 * matters. Pixels are stored with colour already multiplied by alpha; At divides it out again, and
 * ToRgba8 works from those straight colours. The export also spreads visible colours into the
 * clear pixels and writes the rows bottom first.
 */
#include "paint/Picture.h"

#include <algorithm>
#include <cmath>

namespace paint {

namespace {

// Clamps first, so out-of-range values can't wrap, then rounds to nearest: 0.5 gives 127.5 and so
// 128.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

}  // namespace

// Negative sizes become 0 and give an empty picture. The pixel count is read from width_ and
// height_, so the class must declare both before pixels_.
Picture::Picture(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_), Rgba{0, 0, 0, 0}) {}

// Returns the covered share of a pixel, from 0 to 1. Distances are negative inside the shape and
// positive outside.
float Picture::Coverage(const Shape& shape, int x, int y) {
    // Distances never overstate how far the edge is, so a centre more than a pixel from it (past
    // the half diagonal plus a sample's blend) is wholly in or out.
    const float centre = shape.DistanceAt({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
    if (centre >= 1) return 0;
    if (centre <= -1) return 1;
    constexpr float STEP = 1.0f / SUBSAMPLES;
    // A sample on the edge adds 0.5, one half a STEP or more inside adds 1, and one as far outside
    // adds 0.
    float sum = 0;
    for (int j = 0; j < SUBSAMPLES; ++j)
        for (int i = 0; i < SUBSAMPLES; ++i) {
            const Vec2 p{static_cast<float>(x) + (static_cast<float>(i) + 0.5f) * STEP,
                         static_cast<float>(y) + (static_cast<float>(j) + 0.5f) * STEP};
            // Each sample stands for a square STEP wide: blended across it by the distance.
            sum += std::clamp(0.5f - shape.DistanceAt(p) / STEP, 0.0f, 1.0f);
        }
    return sum / (SUBSAMPLES * SUBSAMPLES);
}

void Picture::Fill(const Shape& shape, Rgba colour) {
    Fill(shape, [colour](Vec2) { return colour; });
}

void Picture::Fill(const Shape& shape, const std::function<Rgba(Vec2)>& colourAt) {
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            const float coverage = Coverage(shape, x, y);
            if (coverage <= 0) continue;
            // The colour is taken once, at the pixel's centre, even when the shape covers only a
            // corner of it.
            const Rgba c = colourAt({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
            const float a = std::clamp(c.a, 0.0f, 1.0f) * coverage;
            Rgba& d = pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
            // Opaque red at half coverage on a clear pixel stores {0.5, 0, 0, 0.5}; opaque blue at
            // half coverage over that gives {0.25, 0, 0.5, 0.75}.
            d = {c.r * a + d.r * (1 - a), c.g * a + d.g * (1 - a), c.b * a + d.b * (1 - a), a + d.a * (1 - a)};
        }
}

// The caller must keep x and y inside the picture, as the index isn't checked.
Rgba Picture::At(int x, int y) const {
    const Rgba& p = pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
    // Avoids dividing by zero; a clear pixel comes back as black with no alpha.
    if (p.a <= 0) return {0, 0, 0, 0};
    return {p.r / p.a, p.g / p.a, p.b / p.a, p.a};
}

// Without the spreading, clear pixels would be exported as black, and a reader that blends
// neighbouring pixels would darken the edges.
std::vector<uint8_t> Picture::ToRgba8() const {
    const size_t count = pixels_.size();
    std::vector<Rgba> straight(count);
    std::vector<bool> known(count, false);
    bool any = false;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            const size_t i = static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
            straight[i] = At(x, y);
            // Judged by the exported byte: an alpha of 0.001 rounds to 0, so that pixel counts as
            // clear and its colour is replaced.
            known[i] = ToByte(straight[i].a) > 0;
            any = any || known[i];
        }
    // Grow the visible colours outwards a ring of pixels at a time, each new pixel the mean of the
    // known neighbours it touches, until the picture is full.
    if (!any) std::fill(straight.begin(), straight.end(), Rgba{1, 1, 1, 0});
    std::vector<size_t> ring, next;
    for (size_t i = 0; i < count; ++i)
        if (known[i]) ring.push_back(i);
    // Queued means already placed in a ring, known means its colour may be read. The two differ
    // while a ring is being worked out.
    std::vector<bool> queued = known;
    while (!ring.empty()) {
        next.clear();
        for (size_t i : ring) {
            const int x = static_cast<int>(i % static_cast<size_t>(width_)), y = static_cast<int>(i / static_cast<size_t>(width_));
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= width_ || ny >= height_) continue;
                    const size_t j = static_cast<size_t>(ny) * static_cast<size_t>(width_) + static_cast<size_t>(nx);
                    if (!queued[j]) {
                        // Marked at once, so a pixel touched by several ring neighbours enters the
                        // next ring only once.
                        queued[j] = true;
                        next.push_back(j);
                    }
                }
        }
        for (size_t i : next) {
            const int x = static_cast<int>(i % static_cast<size_t>(width_)), y = static_cast<int>(i / static_cast<size_t>(width_));
            float r = 0, g = 0, b = 0;
            int n = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= width_ || ny >= height_) continue;
                    const size_t j = static_cast<size_t>(ny) * static_cast<size_t>(width_) + static_cast<size_t>(nx);
                    if (!known[j]) continue;
                    r += straight[j].r, g += straight[j].g, b += straight[j].b;
                    ++n;
                }
            // n is at least 1, because the pixel was reached from a known neighbour. Alpha stays
            // 0, so the borrowed colour remains invisible.
            straight[i] = {r / static_cast<float>(n), g / static_cast<float>(n), b / static_cast<float>(n), 0};
        }
        // Done after the whole ring, so its pixels don't feed each other and the order of visiting
        // doesn't matter.
        for (size_t i : next) known[i] = true;
        std::swap(ring, next);
    }
    std::vector<uint8_t> out(count * 4);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            const Rgba& p = straight[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
            // Flips the picture vertically: with a height of 3, row 0 is written as row 2.
            uint8_t* o = &out[(static_cast<size_t>(height_ - 1 - y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
            o[0] = ToByte(p.r), o[1] = ToByte(p.g), o[2] = ToByte(p.b), o[3] = ToByte(p.a);
        }
    return out;
}

}  // namespace paint
