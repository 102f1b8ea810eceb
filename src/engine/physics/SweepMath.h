#pragma once
// Private to engine/physics: exact closest points between points, segments and triangles, and the
// time of impact of a moving capsule against a triangle. Bullet's convex cast runs GJK per triangle
// (about a microsecond each, measured here), which made a capsule sweep over a road mesh cost more
// than a whole physics step; these closed-form distances make it a small fraction of that.

#include "engine/math/Vector3.h"

namespace engine::sweepmath {

/// Nearest point of triangle abc to p.
Vector3 ClosestPointOnTriangle(Vector3 p, Vector3 a, Vector3 b, Vector3 c);

/// Nearest points between segments p1–q1 and p2–q2 (c1 on the first, c2 on the second).
void ClosestPointsSegmentSegment(Vector3 p1, Vector3 q1, Vector3 p2, Vector3 q2, Vector3& c1, Vector3& c2);

/// Nearest points between segment p–q and triangle abc (onSegment, onTriangle); equal where the
/// segment passes through the triangle.
void ClosestPointsSegmentTriangle(Vector3 p, Vector3 q, Vector3 a, Vector3 b, Vector3 c, Vector3& onSegment,
                                  Vector3& onTriangle);

/// The capsule around segment p–q with `radius`, moving by `motion`, against triangle abc: the first
/// fraction t in [0, maxFraction] of the motion at which it comes within `tolerance` of touching, and the
/// contact normal there (unit, from the triangle towards the capsule). Only motion that brings the
/// two closer counts: a capsule already overlapping the triangle and moving out of it (or along it)
/// is not stopped, unless its axis goes right through the triangle.
bool SweepCapsuleTriangle(Vector3 p, Vector3 q, float radius, Vector3 motion, Vector3 a, Vector3 b, Vector3 c,
                          float maxFraction, float tolerance, float& fraction, Vector3& normal);

}  // namespace engine::sweepmath
