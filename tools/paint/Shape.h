#pragma once
// A 2D shape as a signed distance: for any point, how far it is from the shape's edge in sprite
// pixels, negative inside. Shapes are built from a few primitives and combined; Picture turns them
// into anti-aliased pixels. Combined distances (unions, cuts, ellipses) may read nearer than the
// edge really is, never farther, which is all the painter relies on.

#include <functional>
#include <vector>

#include "paint/Vec2.h"

namespace paint {

class Shape {
public:
    using Distance = std::function<float(Vec2)>;

    explicit Shape(Distance distance) : distance_(std::move(distance)) {}

    /// Signed distance from `p` to the edge: negative inside, 0 on the edge.
    float DistanceAt(Vec2 p) const { return distance_(p); }

    static Shape Circle(Vec2 centre, float radius);
    /// An ellipse with radii `radii` along its axes, turned `degrees` anticlockwise.
    static Shape Ellipse(Vec2 centre, Vec2 radii, float degrees = 0);
    /// An axis-aligned box `halfSize` from its centre each way, its corners rounded by `radius`
    /// (the rounding stays inside the box).
    static Shape RoundedBox(Vec2 centre, Vec2 halfSize, float radius);
    /// A stroke `width` wide along the segment from a to b, with round ends.
    static Shape Capsule(Vec2 a, Vec2 b, float width);
    /// A stroke `width` wide through the points in order, with round ends and joints.
    static Shape Polyline(const std::vector<Vec2>& points, float width);
    /// The inside of the closed polygon through the points (either winding; may be concave).
    static Shape Polygon(std::vector<Vec2> points);
    /// A stroke `width` wide along the circle of `radius` about `centre`, from `fromDegrees`
    /// anticlockwise to `toDegrees` (0 along +x), with round ends.
    static Shape Arc(Vec2 centre, float radius, float fromDegrees, float toDegrees, float width);
    /// A star of `points` points, `outer` and `inner` radii, the first point `degrees` from +x.
    static Shape Star(Vec2 centre, int points, float outer, float inner, float degrees = 90);

    /// Inside either.
    Shape Union(const Shape& other) const;
    /// Inside this but not `other`.
    Shape Minus(const Shape& other) const;
    /// Inside both.
    Shape Intersect(const Shape& other) const;
    /// A band `width` wide centred on this shape's edge.
    Shape Outline(float width) const;
    /// The shape grown `amount` pixels outwards (negative shrinks it); corners grow round.
    Shape Grown(float amount) const;
    /// The shape turned `degrees` anticlockwise about `centre`.
    Shape Rotated(Vec2 centre, float degrees) const;
    Shape Moved(Vec2 offset) const;
    /// The shape mirrored left to right about the vertical line through `x`.
    Shape MirroredX(float x) const;

private:
    Distance distance_;
};

}  // namespace paint
