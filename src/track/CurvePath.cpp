#include "track/CurvePath.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/math/Maths.h"

namespace RoadCreator {

using engine::Vector3;

Vector3 CurvePath::GetPointOnCurve(float t) const {
    const float u = 1 - t;
    return points[0] * (u * u) + points[1] * (2 * u * t) + points[2] * (t * t);
}

Vector3 CurvePath::EvaluateCurveDerivative(float t) const {
    return (points[1] - points[0]) * (2 * (1 - t)) + (points[2] - points[1]) * (2 * t);
}

void CurvePath::UpdatePreview(float deltaTime) {
    if (points.size() < 3) return;
    time += deltaTime * 0.5f;
    if (engine::GameObject* target = go.Get()) target->GetTransform()->SetPosition(GetPointAtTime(time));
    if (time > 1) time = 0;
}

void CurvePath::CalculateEvenlySpacedPoints() {
    if (points.size() < 3) return;
    if (!CanSample("CurvePath", 3)) return;
    const Vector3 p0 = points[0], p1 = points[1], p2 = points[2];

    // The estimate measures from the sum of the control points, not their mean: far from the origin
    // a curve is evaluated more densely than it needs. Kept, because it decides where samples fall.
    const Vector3 sum = p0 + p1 + p2;
    const float estimate = (sum - p0).Magnitude() + (sum - p2).Magnitude();
    if (!std::isfinite(estimate)) {
        engine::Log::Error("CurvePath: control points too far from the origin to sample; nothing sampled");
        return;
    }
    divisions = engine::Maths::CeilToInt(estimate * resolution * 10);

    evenlySpacedPoints = {p0};
    tangents = {EvaluateCurveDerivative(0).Normalized()};
    previousPoints = p0;
    distanceSinceLastEvenPoint = 0;
    // A first guess at the sample count (capped); the lists grow past it when the curve needs more.
    const size_t expected = static_cast<size_t>(std::min(estimate / spacing, 65536.0f)) + 2;
    evenlySpacedPoints.reserve(expected);
    tangents.reserve(expected);

    bool stalled = false;
    for (int i = 1; i <= divisions && !stalled; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(divisions);
        const Vector3 p = GetPointOnCurve(t);
        distanceSinceLastEvenPoint += (previousPoints - p).Magnitude();
        while (distanceSinceLastEvenPoint >= spacing) {
            const float overshoot = distanceSinceLastEvenPoint - spacing;
            // A spacing below the rounding step of the distance would never advance: stop instead.
            if (!(overshoot < distanceSinceLastEvenPoint)) {
                engine::Log::Error("CurvePath: samples stopped advancing at t = " + std::to_string(t) +
                                   " (spacing " + std::to_string(spacing) + " is too fine for steps this long)");
                stalled = true;
                break;
            }
            const Vector3 e = p + (previousPoints - p).Normalized() * overshoot;
            evenlySpacedPoints.push_back(e);
            // At t + overshoot ÷ spacing, a little beyond the step's own t and not at the sample's own
            // parameter: the stored tangents have always been taken there.
            tangents.push_back(EvaluateCurveDerivative(t + overshoot / spacing).Normalized());
            distanceSinceLastEvenPoint = overshoot;
            previousPoints = e;
        }
        previousPoints = p;
    }

    // Rotation-minimising frames by double reflection; r carries over from sample to sample.
    Vector3 r = Vector3::Up();
    normals.reserve(normals.size() + evenlySpacedPoints.size());
    normals.push_back(Vector3::Cross(r, tangents[0]).Normalized());
    for (size_t j = 1; j < evenlySpacedPoints.size(); ++j) {
        const Vector3 u = evenlySpacedPoints[j] - evenlySpacedPoints[j - 1];
        const float cu = Vector3::Dot(u, u);
        Vector3 rL = r, tL = tangents[j - 1];
        // Two samples on one spot (a curve folding back on itself) give no mirror plane: keep the frame.
        if (cu > 0) {
            rL = r - u * ((2 / cu) * Vector3::Dot(u, r));
            tL = tangents[j - 1] - u * ((2 / cu) * Vector3::Dot(u, tangents[j - 1]));
        }
        const Vector3 w = tangents[j] - tL;
        const float cw = Vector3::Dot(w, w);
        r = cw > 0 ? rL - w * ((2 / cw) * Vector3::Dot(w, rL)) : rL;
        normals.push_back(Vector3::Cross(r, tangents[j]).Normalized());
    }
}

}  // namespace RoadCreator
