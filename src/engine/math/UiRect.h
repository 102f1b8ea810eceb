#pragma once
// An axis-aligned rectangle of the screen UI: the corner with the smallest x and y, and the size. In a
// RectTransform's own space its units are canvas pixels and it sits around the pivot; on the screen its
// units are pixels from the bottom-left corner, y up (as the pointer counts).

#include <algorithm>

#include "engine/math/Vector2.h"

namespace engine {

struct UiRect {
    float x = 0, y = 0, width = 0, height = 0;

    static UiRect MinMax(Vector2 min, Vector2 max) { return {min.x, min.y, max.x - min.x, max.y - min.y}; }

    Vector2 Min() const { return {x, y}; }
    Vector2 Max() const { return {x + width, y + height}; }
    Vector2 Size() const { return {width, height}; }
    Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    float XMax() const { return x + width; }
    float YMax() const { return y + height; }

    /// Whether the point lies inside; the left and bottom edges are inside, the right and top ones outside.
    bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    /// The part both share (zero size, at this rectangle's corner clamped into the other, when none).
    UiRect Intersect(const UiRect& o) const {
        const float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
        const float x1 = std::max(x0, std::min(XMax(), o.XMax())), y1 = std::max(y0, std::min(YMax(), o.YMax()));
        return {x0, y0, x1 - x0, y1 - y0};
    }
    bool operator==(const UiRect&) const = default;
};

}  // namespace engine
