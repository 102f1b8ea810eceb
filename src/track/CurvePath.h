#pragma once
// A quadratic Bézier curve through three control points (the middle one pulls, the curve does not
// pass through it), sampled at `spacing` along the polyline of its evaluated points, with
// rotation-minimising frame vectors.

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "track/Path.h"

namespace RoadCreator {

class CurvePath : public Path {
public:
    /// Sampler state: the last position the sampler stood on.
    engine::Vector3 previousPoints;
    /// Sampler state: distance walked since the last emitted sample.
    float distanceSinceLastEvenPoint = 0;
    /// Sampler state: evaluation steps of the last sampling (the developer overlay shows the cost).
    int divisions = 0;

    /// Debug preview: an object that UpdatePreview runs along the curve, and its curve parameter.
    engine::Handle<engine::GameObject> go;
    float time = 0;

    engine::Vector3 GetPointAtTime(float t) const override { return GetPointOnCurve(t); }
    /// (1 − t)²·P0 + 2(1 − t)t·P1 + t²·P2; needs three control points (any further ones are ignored).
    engine::Vector3 GetPointOnCurve(float t) const;
    /// Debug preview, for a caller that drives it once per frame: advances `time` by half the frame
    /// time and moves `go` (if set) to that point of the curve, starting over after 1.
    void UpdatePreview(float deltaTime);

protected:
    /// Fewer than three control points: nothing changes, nothing is reported.
    void CalculateEvenlySpacedPoints() override;

private:
    /// d/dt of the curve, not normalised.
    engine::Vector3 EvaluateCurveDerivative(float t) const;
};

}  // namespace RoadCreator
