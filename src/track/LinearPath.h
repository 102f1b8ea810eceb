#pragma once
// A straight path between two control points, sampled into equal steps no longer than `spacing`
// that end exactly on the second point.

#include "track/Path.h"

namespace RoadCreator {

class LinearPath : public Path {
public:
    /// points[0] + (points[1] − points[0])·t.
    engine::Vector3 GetPointAtTime(float t) const override;

protected:
    /// Starts a new sample list but appends to the tangents and frame vectors already held (a fresh
    /// path holds none). Fewer than two control points: nothing changes, with an error line.
    void CalculateEvenlySpacedPoints() override;
};

}  // namespace RoadCreator
