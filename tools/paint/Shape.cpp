/*
 * Builds each shape as a function from a point to a signed distance. Primitives capture their
 * parameters by value, and combining methods capture copies of their operands' functions, so a
 * result does not depend on the shapes it came from. Asking a combined shape for a distance calls
 * down through the nested functions to the primitives. Turning, moving and mirroring apply the
 * opposite change to the queried point and leave the inner function alone.
 */
#include "paint/Shape.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace paint {

namespace {

/// Distance from p to the segment a–b.
float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a, ap = p - a;
    const float lengthSquared = Vec2::Dot(ab, ab);
    // Clamping keeps the nearest point on the segment: for (0,0)–(10,0) and p (13,4), 1.3 becomes
    // 1 and the distance is 5. Coinciding ends would divide by zero, so t = 0 measures to a.
    const float t = lengthSquared > 0 ? std::clamp(Vec2::Dot(ap, ab) / lengthSquared, 0.0f, 1.0f) : 0.0f;
    return (ap - ab * t).Length();
}

}  // namespace

Shape Shape::Circle(Vec2 centre, float radius) {
    return Shape([=](Vec2 p) { return (p - centre).Length() - radius; });
}

Shape Shape::Ellipse(Vec2 centre, Vec2 radii, float degrees) {
    // The stretched circle's distance, scaled by the smaller radius: never more than the true one.
    const float smaller = std::min(radii.x, radii.y);
    return Shape([=](Vec2 p) {
        // Dividing by the radii maps the ellipse to a unit circle, so neither may be 0. With radii
        // 17 and 12, a point 34 along the long axis gives (2 - 1) * 12 = 12, where the true
        // distance is 17.
        const Vec2 local = p.Rotated(centre, -degrees) - centre;
        return (Vec2{local.x / radii.x, local.y / radii.y}.Length() - 1) * smaller;
    });
}

Shape Shape::RoundedBox(Vec2 centre, Vec2 halfSize, float radius) {
    radius = std::clamp(radius, 0.0f, std::min(halfSize.x, halfSize.y));
    return Shape([=](Vec2 p) {
        // The absolute values fold all four quadrants into one; q is then measured from the corner
        // of the box shrunk by `radius`. For half size (40, 31) and radius 11, the centre gives q
        // = (-29, -20) and a distance of -20 - 11 = -31.
        const Vec2 q{std::abs(p.x - centre.x) - halfSize.x + radius, std::abs(p.y - centre.y) - halfSize.y + radius};
        const Vec2 outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
        return outside.Length() + std::min(std::max(q.x, q.y), 0.0f) - radius;
    });
}

Shape Shape::Capsule(Vec2 a, Vec2 b, float width) {
    return Shape([=](Vec2 p) { return SegmentDistance(p, a, b) - width / 2; });
}

Shape Shape::Polyline(const std::vector<Vec2>& points, float width) {
    return Shape([points, width](Vec2 p) {
        // Starting from the first point makes a single point a disc; an empty list is far from
        // everywhere, so it covers nothing.
        float nearest = points.empty() ? 1e9f : (p - points.front()).Length();
        for (size_t i = 1; i < points.size(); ++i) nearest = std::min(nearest, SegmentDistance(p, points[i - 1], points[i]));
        return nearest - width / 2;
    });
}

Shape Shape::Polygon(std::vector<Vec2> points) {
    return Shape([points = std::move(points)](Vec2 p) {
        if (points.size() < 3) return 1e9f;
        float nearest = 1e9f;
        bool inside = false;
        // j trails i and starts at the last point, which includes the closing edge. The crossing
        // test below skips level edges, so its division never meets a zero height.
        for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            const Vec2 a = points[i], b = points[j];
            nearest = std::min(nearest, SegmentDistance(p, a, b));
            // Crossings of a ray towards +x: an odd count is inside, whatever the winding.
            if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
        }
        return inside ? -nearest : nearest;
    });
}

Shape Shape::Arc(Vec2 centre, float radius, float fromDegrees, float toDegrees, float width) {
    // An end before the start gives span 0, a dot at the start, and is not wrapped round. From 150
    // to 460 gives 310.
    const float span = std::clamp(toDegrees - fromDegrees, 0.0f, 360.0f);
    const Vec2 start = centre + Vec2::FromAngle(fromDegrees) * radius;
    const Vec2 end = centre + Vec2::FromAngle(fromDegrees + span) * radius;
    return Shape([=](Vec2 p) {
        const Vec2 d = p - centre;
        float angle = std::atan2(d.y, d.x) * 180 / 3.14159265358979f - fromDegrees;
        // Starting at 150, a direction of -170 gives -320, which becomes 40.
        angle -= 360 * std::floor(angle / 360);  // 0..360 anticlockwise from the start
        const float nearest = angle <= span ? std::abs(d.Length() - radius)
                                            : std::min((p - start).Length(), (p - end).Length());
        return nearest - width / 2;
    });
}

Shape Shape::Star(Vec2 centre, int points, float outer, float inner, float degrees) {
    std::vector<Vec2> corners;
    // Outer and inner corners alternate: 5 points make 10 corners, 36 degrees apart. Fewer than 2
    // points leave too few corners for Polygon, so nothing is inside.
    for (int i = 0; i < 2 * points; ++i)
        corners.push_back(centre + Vec2::FromAngle(degrees + 180.0f * static_cast<float>(i) / static_cast<float>(points)) *
                                       (i % 2 ? inner : outer));
    return Polygon(std::move(corners));
}

Shape Shape::Union(const Shape& other) const {
    return Shape([a = distance_, b = other.distance_](Vec2 p) { return std::min(a(p), b(p)); });
}

Shape Shape::Minus(const Shape& other) const {
    // Negating the other distance swaps its inside and outside, so this is an intersection with
    // everything beyond it.
    return Shape([a = distance_, b = other.distance_](Vec2 p) { return std::max(a(p), -b(p)); });
}

Shape Shape::Intersect(const Shape& other) const {
    return Shape([a = distance_, b = other.distance_](Vec2 p) { return std::max(a(p), b(p)); });
}

Shape Shape::Outline(float width) const {
    // Half the width falls on each side: a circle of radius 49 outlined by 14 covers radii 42 to
    // 56.
    return Shape([a = distance_, width](Vec2 p) { return std::abs(a(p)) - width / 2; });
}

Shape Shape::Grown(float amount) const {
    return Shape([a = distance_, amount](Vec2 p) { return a(p) - amount; });
}

Shape Shape::Rotated(Vec2 centre, float degrees) const {
    return Shape([a = distance_, centre, degrees](Vec2 p) { return a(p.Rotated(centre, -degrees)); });
}

Shape Shape::Moved(Vec2 offset) const {
    return Shape([a = distance_, offset](Vec2 p) { return a(p - offset); });
}

Shape Shape::MirroredX(float x) const {
    // A reflection undoes itself, so the same formula serves the point: about x = 64, 82 reads
    // from 46.
    return Shape([a = distance_, x](Vec2 p) { return a({2 * x - p.x, p.y}); });
}

}  // namespace paint
