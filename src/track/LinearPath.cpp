/*
 * Samples the straight line from the first control point to the second. Path::Create stores the
 * inputs and then calls the sampling step here, which checks them before it touches a list. Every
 * sample shares one tangent, since the direction never changes.
 */
#include "track/LinearPath.h"

#include <string>

#include "engine/log/Log.h"
#include "engine/math/Maths.h"

namespace RoadCreator {

using engine::Vector3;

Vector3 LinearPath::GetPointAtTime(float t) const {
    if (points.size() < 2) return points.empty() ? Vector3::Zero() : points[0];
    return points[0] + (points[1] - points[0]) * t;
}

void LinearPath::CalculateEvenlySpacedPoints() {
    if (points.size() < 2) {
        engine::Log::Error("LinearPath: needs two control points (got " + std::to_string(points.size()) +
                           "); nothing sampled");
        return;
    }
    if (!CanSample("LinearPath", 2)) return;
    const Vector3 p0 = points[0], p1 = points[1];
    const Vector3 direction = (p1 - p0).Normalized();
    // Rounding up keeps steps within spacing: length 1 at spacing 0.3 gives 3.33, so 4 steps of
    // 0.25 and 5 samples. Coincident points give 0 steps and one sample.
    const int divisions = engine::Maths::CeilToInt((p1 - p0).Magnitude() / spacing);
    const size_t count = static_cast<size_t>(divisions < 0 ? 0 : divisions) + 1;

    evenlySpacedPoints.clear();
    evenlySpacedPoints.reserve(count);
    evenlySpacedPoints.push_back(p0);
    tangents.reserve(tangents.size() + count);
    normals.reserve(normals.size() + count);
    tangents.push_back(direction);
    normals.push_back(Vector3::Up());

    const Vector3 side = Vector3::Cross(direction, Vector3::Up()).Normalized();
    // This is Up with its part along the direction removed: Up itself on a level path, tilted on a
    // slope to stay perpendicular.
    const Vector3 frame = -Vector3::Cross(direction, side).Normalized();
    for (int i = 1; i <= divisions; ++i) {
        const float f = engine::Maths::Clamp01(static_cast<float>(i) / static_cast<float>(divisions));
        // The last step lands on P1 itself: p0 + (p1 − p0)·1 can miss it by a rounding step.
        evenlySpacedPoints.push_back(i == divisions ? p1 : p0 + (p1 - p0) * f);
        tangents.push_back(direction);
        normals.push_back(frame);
    }
}

}  // namespace RoadCreator
