#include "engine/physics/SweepMath.h"

#include <cmath>

namespace engine::sweepmath {

namespace {

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

/// Where segment p–q passes through triangle abc, if it does.
bool SegmentThroughTriangle(Vector3 p, Vector3 q, Vector3 a, Vector3 b, Vector3 c, Vector3& hit) {
    const Vector3 d = q - p, e1 = b - a, e2 = c - a;
    const Vector3 h = Vector3::Cross(d, e2);
    const float det = Vector3::Dot(e1, h);
    if (std::fabs(det) < 1e-12f) return false;  // parallel: the edge distances cover it
    const float inv = 1 / det;
    const Vector3 s = p - a;
    const float u = Vector3::Dot(s, h) * inv;
    if (u < 0 || u > 1) return false;
    const Vector3 k = Vector3::Cross(s, e1);
    const float v = Vector3::Dot(d, k) * inv;
    if (v < 0 || u + v > 1) return false;
    const float t = Vector3::Dot(e2, k) * inv;
    if (t < 0 || t > 1) return false;
    hit = p + d * t;
    return true;
}

}  // namespace

// Ericson, Real-Time Collision Detection, 5.1.5.
Vector3 ClosestPointOnTriangle(Vector3 p, Vector3 a, Vector3 b, Vector3 c) {
    const Vector3 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = Vector3::Dot(ab, ap), d2 = Vector3::Dot(ac, ap);
    if (d1 <= 0 && d2 <= 0) return a;
    const Vector3 bp = p - b;
    const float d3 = Vector3::Dot(ab, bp), d4 = Vector3::Dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return b;
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    const Vector3 cp = p - c;
    const float d5 = Vector3::Dot(ab, cp), d6 = Vector3::Dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const float sum = va + vb + vc;
    if (!(sum > 0)) return a;  // degenerate (zero area): its edges were tried above
    return a + ab * (vb / sum) + ac * (vc / sum);
}

// Ericson, 5.1.9.
void ClosestPointsSegmentSegment(Vector3 p1, Vector3 q1, Vector3 p2, Vector3 q2, Vector3& c1, Vector3& c2) {
    constexpr float EPSILON = 1e-12f;
    const Vector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const float a = Vector3::Dot(d1, d1), e = Vector3::Dot(d2, d2), f = Vector3::Dot(d2, r);
    float s = 0, t = 0;
    if (a <= EPSILON && e <= EPSILON) {
        // both points
    } else if (a <= EPSILON) {
        t = Clamp01(f / e);
    } else {
        const float c = Vector3::Dot(d1, r);
        if (e <= EPSILON) {
            s = Clamp01(-c / a);
        } else {
            const float b = Vector3::Dot(d1, d2);
            const float denom = a * e - b * b;
            s = denom > EPSILON ? Clamp01((b * f - c * e) / denom) : 0;
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = Clamp01(-c / a);
            } else if (t > 1) {
                t = 1;
                s = Clamp01((b - c) / a);
            }
        }
    }
    c1 = p1 + d1 * s;
    c2 = p2 + d2 * t;
}

void ClosestPointsSegmentTriangle(Vector3 p, Vector3 q, Vector3 a, Vector3 b, Vector3 c, Vector3& onSegment,
                                  Vector3& onTriangle) {
    Vector3 through;
    if (SegmentThroughTriangle(p, q, a, b, c, through)) {
        onSegment = onTriangle = through;
        return;
    }
    // Otherwise the nearest pair has an end of the segment or an edge of the triangle in it.
    float best = 0;
    bool found = false;
    auto consider = [&](Vector3 s, Vector3 t) {
        const float d = (s - t).SqrMagnitude();
        if (!found || d < best) {
            found = true;
            best = d;
            onSegment = s;
            onTriangle = t;
        }
    };
    consider(p, ClosestPointOnTriangle(p, a, b, c));
    consider(q, ClosestPointOnTriangle(q, a, b, c));
    const Vector3 edges[3][2] = {{a, b}, {b, c}, {c, a}};
    for (const auto& edge : edges) {
        Vector3 s, t;
        ClosestPointsSegmentSegment(p, q, edge[0], edge[1], s, t);
        consider(s, t);
    }
}

bool SweepCapsuleTriangle(Vector3 p, Vector3 q, float radius, Vector3 motion, Vector3 a, Vector3 b, Vector3 c,
                          float maxFraction, float tolerance, float& fraction, Vector3& normal) {
    // Conservative advancement. The distance between two convex shapes is a convex function of a
    // straight motion, so each Newton step along the approach speed stays short of the contact, and a
    // motion that does not close the distance now never will.
    constexpr int MAX_STEPS = 16;
    float t = 0;
    for (int step = 0; step < MAX_STEPS; ++step) {
        Vector3 onSegment, onTriangle;
        const Vector3 offset = motion * t;
        ClosestPointsSegmentTriangle(p + offset, q + offset, a, b, c, onSegment, onTriangle);
        const Vector3 between = onSegment - onTriangle;
        const float distance = between.Magnitude();
        Vector3 n;
        if (distance > 1e-6f) {
            n = between / distance;
        } else {
            n = Vector3::Cross(b - a, c - a).Normalized();  // through the triangle: its face
            if (Vector3::Dot(n, motion) > 0) n = -n;
        }
        const float closing = -Vector3::Dot(n, motion);
        if (closing <= 1e-9f) return false;
        const float gap = distance - radius;
        if (gap <= tolerance) {
            fraction = t;
            normal = n;
            return true;
        }
        t += gap / closing;
        if (t > maxFraction) return false;
    }
    fraction = t;  // still closing in after every step: call it a contact, short of the surface
    Vector3 onSegment, onTriangle;
    ClosestPointsSegmentTriangle(p + motion * t, q + motion * t, a, b, c, onSegment, onTriangle);
    normal = (onSegment - onTriangle).Normalized();
    return normal != Vector3::Zero();
}

}  // namespace engine::sweepmath
