#pragma once
// A path through a few control points, sampled into points spaced (nearly) evenly along it, each
// with a unit tangent and a frame vector. Paths are plain objects in the coordinate space of whoever
// made them (a road segment's local space); they never transform their points. A path is sampled
// once, by Create.

#include <vector>

#include "engine/math/Vector3.h"

namespace RoadCreator {

class Path {
public:
    virtual ~Path();

    /// Wanted distance between consecutive samples; must be greater than 0.
    float spacing = 0.2f;
    /// Density of curve evaluation (the curved path only).
    float resolution = 1.0f;
    /// The samples, in order along the path.
    std::vector<engine::Vector3> evenlySpacedPoints;
    /// One per sample.
    std::vector<engine::Vector3> tangents;
    /// One frame vector per sample.
    std::vector<engine::Vector3> normals;
    /// The control points.
    std::vector<engine::Vector3> points{engine::Vector3::Zero(), engine::Vector3::Zero()};

    /// The point at curve parameter t (not a distance); t is not clamped, so values outside 0..1 extrapolate.
    virtual engine::Vector3 GetPointAtTime(float t) const = 0;
    /// Takes the control points, spacing and resolution, then samples the path.
    virtual void Create(std::vector<engine::Vector3> points, float spacing, float resolution);

    const std::vector<engine::Vector3>& EvenlyPoints() const { return evenlySpacedPoints; }
    const std::vector<engine::Vector3>& Tangents() const { return tangents; }
    const std::vector<engine::Vector3>& Normals() const { return normals; }

protected:
    /// Fills the three lists from the control points.
    virtual void CalculateEvenlySpacedPoints() = 0;
    /// Whether spacing and the first `count` control points allow sampling; logs an error naming
    /// `kind` when they do not (a spacing of 0 or less would never advance, an infinite point never end).
    bool CanSample(const char* kind, size_t count) const;
};

}  // namespace RoadCreator
