#include "engine/render/Primitives.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/math/Maths.h"
#include "engine/math/Vector2.h"

namespace engine {

namespace {

// Round shapes are built as surfaces of revolution round y, in a space where their widest ring has
// radius 1 and y is already in final units; Finish then fits the box to the requested size. Normals
// are given in that space and carried through the fit like any normal under a scale.

struct Builder {
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<Vector2> uv;
    std::vector<int> triangles;

    int Add(Vector3 position, Vector3 normal, Vector2 texture) {
        vertices.push_back(position);
        normals.push_back(normal);
        uv.push_back(texture);
        return static_cast<int>(vertices.size()) - 1;
    }
    void Triangle(int a, int b, int c) { triangles.insert(triangles.end(), {a, b, c}); }
};

/// A point of the outline that turns round y: its radius and height, the outward normal's radial and
/// vertical parts, and a turn of the whole ring by a fraction of one segment (0.5 staggers the ring's
/// corners between those of its neighbours).
struct ProfilePoint {
    float radius = 0;
    float y = 0;
    float normalRadius = 0;
    float normalY = 0;
    float turn = 0;
};

float Length(const ProfilePoint& a, const ProfilePoint& b) { return std::hypot(b.radius - a.radius, b.y - a.y); }

/// Sweeps each strip of the outline once round y. An outline runs along the surface with the outside on
/// its right (from the bottom centre outwards, up the side, in over the top): then a ring's next corner
/// round the turn, and the next ring of the strip, wind a front that faces outward. Strips meet at sharp
/// edges (each has its own vertices there); a ring of radius 0 closes the surface without a sliver.
void Lathe(Builder& b, int segments, const std::vector<std::vector<ProfilePoint>>& strips) {
    float total = 0;
    for (const auto& strip : strips)
        for (size_t j = 1; j < strip.size(); ++j) total += Length(strip[j - 1], strip[j]);
    const float step = 2 * Maths::PI / static_cast<float>(segments);
    float travelled = 0;
    for (const auto& strip : strips) {
        std::vector<int> firstOfRing;
        for (size_t j = 0; j < strip.size(); ++j) {
            const ProfilePoint& p = strip[j];
            if (j > 0) travelled += Length(strip[j - 1], p);
            // A point on the axis takes its corner's normal and texture from the middle of the segment it
            // closes, so shading and texture run symmetric about each closing triangle.
            const float turn = p.radius > 0 ? p.turn : p.turn + 0.5f;
            firstOfRing.push_back(static_cast<int>(b.vertices.size()));
            for (int i = 0; i <= segments; ++i) {
                const float angle = (static_cast<float>(i) + turn) * step;
                const float s = std::sin(angle), c = std::cos(angle);
                b.Add({p.radius * s, p.y, p.radius * c}, {p.normalRadius * s, p.normalY, p.normalRadius * c},
                      {(static_cast<float>(i) + turn) / static_cast<float>(segments),
                       total > 0 ? travelled / total : 0});
            }
        }
        for (size_t j = 0; j + 1 < strip.size(); ++j) {
            const int lower = firstOfRing[j], upper = firstOfRing[j + 1];
            for (int i = 0; i < segments; ++i) {
                if (strip[j].radius > 0) b.Triangle(lower + i, lower + i + 1, upper + i);
                if (strip[j + 1].radius > 0) b.Triangle(lower + i + 1, upper + i + 1, upper + i);
            }
        }
    }
}

/// Gives every triangle its own corners with the triangle's normal, so each face reads as one flat facet.
void ShadeFlat(Builder& b) {
    Builder flat;
    for (size_t t = 0; t + 2 < b.triangles.size(); t += 3) {
        const int a = b.triangles[t], c1 = b.triangles[t + 1], c2 = b.triangles[t + 2];
        const Vector3 normal =
            Vector3::Cross(b.vertices[c1] - b.vertices[a], b.vertices[c2] - b.vertices[a]).Normalized();
        const int first = flat.Add(b.vertices[a], normal, b.uv[a]);
        flat.Add(b.vertices[c1], normal, b.uv[c1]);
        flat.Add(b.vertices[c2], normal, b.uv[c2]);
        flat.Triangle(first, first + 1, first + 2);
    }
    b = std::move(flat);
}

Vector3 ClampSize(Vector3 size) {
    return {std::max(size.x, Primitives::MIN_SIZE), std::max(size.y, Primitives::MIN_SIZE),
            std::max(size.z, Primitives::MIN_SIZE)};
}

int ClampSegments(int segments) { return std::clamp(segments, Primitives::MIN_SEGMENTS, Primitives::MAX_SEGMENTS); }

/// Centres the vertices' box on the origin and scales it to `size` exactly (a few segments leave a round
/// shape narrower than its circle on one axis; this keeps the contract that the box is the size).
void FitTo(Builder& b, Vector3 size) {
    Vector3 lo = b.vertices.front(), hi = b.vertices.front();
    for (const Vector3& v : b.vertices) {
        lo = Vector3::Min(lo, v);
        hi = Vector3::Max(hi, v);
    }
    const Vector3 centre = (lo + hi) * 0.5f;
    const Vector3 extent = hi - lo;
    const Vector3 scale{size.x / extent.x, size.y / extent.y, size.z / extent.z};
    for (Vector3& v : b.vertices) v = Vector3::Scale(v - centre, scale);
    for (Vector3& n : b.normals) n = Vector3(n.x / scale.x, n.y / scale.y, n.z / scale.z).Normalized();
}

std::shared_ptr<Mesh> Finish(Builder& b, Vector3 size, ShapeKind kind) {
    FitTo(b, size);
    auto mesh = std::make_shared<Mesh>();
    mesh->name = Primitives::KindName(kind);
    mesh->SetVertices(std::move(b.vertices));
    mesh->SetNormals(std::move(b.normals));
    mesh->SetUV(std::move(b.uv));
    mesh->SetSubMeshCount(1);
    mesh->SetTriangles(std::move(b.triangles), 0);
    mesh->RecalculateBounds();
    return mesh;
}

}  // namespace

const char* Primitives::KindName(ShapeKind kind) {
    switch (kind) {
        case ShapeKind::Box: return "Box";
        case ShapeKind::Sphere: return "Sphere";
        case ShapeKind::Capsule: return "Capsule";
        case ShapeKind::Cylinder: return "Cylinder";
        case ShapeKind::Cone: return "Cone";
        case ShapeKind::Diamond: return "Diamond";
        case ShapeKind::Torus: return "Torus";
    }
    return "Shape";
}

std::shared_ptr<Mesh> Primitives::Create(ShapeKind kind, Vector3 size, int segments) {
    switch (kind) {
        case ShapeKind::Box: return Box(size);
        case ShapeKind::Sphere: return Sphere(size, segments);
        case ShapeKind::Capsule: return Capsule(size, segments);
        case ShapeKind::Cylinder: return Cylinder(size, segments);
        case ShapeKind::Cone: return Cone(size, segments);
        case ShapeKind::Diamond: return Diamond(size, segments);
        case ShapeKind::Torus: return Torus(size, segments);
    }
    return Box(size);
}

std::shared_ptr<Mesh> Primitives::Box(Vector3 size) {
    // Per face: the outward normal and two edge directions u, v with u × v = normal, so that the corners
    // −u−v, +u−v, +u+v, −u+v run round the front.
    struct Face {
        Vector3 normal, u, v;
    };
    static constexpr Face FACES[] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},   {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    };
    Builder b;
    for (const Face& f : FACES) {
        const Vector3 centre = f.normal * 0.5f, u = f.u * 0.5f, v = f.v * 0.5f;
        const int first = b.Add(centre - u - v, f.normal, {0, 0});
        b.Add(centre + u - v, f.normal, {1, 0});
        b.Add(centre + u + v, f.normal, {1, 1});
        b.Add(centre - u + v, f.normal, {0, 1});
        b.Triangle(first, first + 1, first + 2);
        b.Triangle(first, first + 2, first + 3);
    }
    return Finish(b, ClampSize(size), ShapeKind::Box);
}

std::shared_ptr<Mesh> Primitives::Sphere(Vector3 size, int segments) {
    size = ClampSize(size);
    segments = ClampSegments(segments);
    const int rings = std::max(2, segments / 2);
    const float h = size.y / 2;
    std::vector<ProfilePoint> outline;
    for (int k = 0; k <= rings; ++k) {
        const float phi = Maths::PI * static_cast<float>(k) / static_cast<float>(rings);
        const float s = k == rings ? 0 : std::sin(phi), c = std::cos(phi);
        // On an ellipse of radii 1 and h the normal is (r, y / h²), here scaled by h.
        outline.push_back({s, -h * c, h * s, -c});
    }
    Builder b;
    Lathe(b, segments, {outline});
    return Finish(b, size, ShapeKind::Sphere);
}

std::shared_ptr<Mesh> Primitives::Capsule(Vector3 size, int segments) {
    size = ClampSize(size);
    segments = ClampSegments(segments);
    const int capRings = std::max(2, segments / 4);
    const float half = size.y / 2;
    const float cap = std::min(std::min(size.x, size.z) / 2, half);
    const float bottom = -half + cap, top = half - cap;
    std::vector<ProfilePoint> outline;
    for (int k = 0; k <= capRings; ++k) {
        const float phi = Maths::PI / 2 * static_cast<float>(k) / static_cast<float>(capRings);
        const float s = k == capRings ? 1 : std::sin(phi), c = k == capRings ? 0 : std::cos(phi);
        outline.push_back({s, bottom - cap * c, cap * s, -c});
    }
    // Without a straight part the two ends share their widest ring.
    for (int k = top - bottom > MIN_SIZE ? 0 : 1; k <= capRings; ++k) {
        const float phi = Maths::PI / 2 * static_cast<float>(k) / static_cast<float>(capRings);
        const float s = k == 0 ? 0 : std::sin(phi), c = k == capRings ? 0 : std::cos(phi);
        outline.push_back({c, top + cap * s, cap * c, s});
    }
    Builder b;
    Lathe(b, segments, {outline});
    return Finish(b, size, ShapeKind::Capsule);
}

std::shared_ptr<Mesh> Primitives::Cylinder(Vector3 size, int segments) {
    size = ClampSize(size);
    const float h = size.y / 2;
    Builder b;
    Lathe(b, ClampSegments(segments),
          {{{0, -h, 0, -1}, {1, -h, 0, -1}}, {{1, -h, 1, 0}, {1, h, 1, 0}}, {{1, h, 0, 1}, {0, h, 0, 1}}});
    return Finish(b, size, ShapeKind::Cylinder);
}

std::shared_ptr<Mesh> Primitives::Cone(Vector3 size, int segments) {
    size = ClampSize(size);
    const float h = size.y / 2;
    // The side runs from radius 1 at −h to the tip at +h; its outward normal is (2h, 1) in (radius, y).
    Builder b;
    Lathe(b, ClampSegments(segments), {{{0, -h, 0, -1}, {1, -h, 0, -1}}, {{1, -h, 2 * h, 1}, {0, h, 2 * h, 1}}});
    return Finish(b, size, ShapeKind::Cone);
}

std::shared_ptr<Mesh> Primitives::Diamond(Vector3 size, int segments) {
    size = ClampSize(size);
    const float h = size.y / 2;
    // Brilliant-cut proportions, bottom up: pavilion 58 %, girdle 4 %, crown 38 % of the height; the table
    // is a little over half the width. The table's ring is staggered half a segment, so the crown is a
    // band of alternating triangles rather than flat trapezoids.
    const float girdleBottom = -h + 2 * h * 0.58f, girdleTop = girdleBottom + 2 * h * 0.04f;
    Builder b;
    Lathe(b, ClampSegments(segments),
          {{{0, -h}, {1, girdleBottom}, {1, girdleTop}, {0.55f, h, 0, 0, 0.5f}, {0, h, 0, 0, 0.5f}}});
    FitTo(b, size);
    ShadeFlat(b);
    return Finish(b, size, ShapeKind::Diamond);
}

std::shared_ptr<Mesh> Primitives::Torus(Vector3 size, int segments) {
    size = ClampSize(size);
    segments = ClampSegments(segments);
    const int around = std::max(MIN_SEGMENTS, segments / 2);
    // The tube's radial half-thickness, as a share of the outer radius, matches its vertical one (a
    // round tube) on the narrower axis, and leaves a hole.
    const float tube = std::clamp(size.y / std::min(size.x, size.z), 0.02f, 0.5f);
    const float ring = 1 - tube, h = size.y / 2;
    std::vector<ProfilePoint> outline;
    for (int k = 0; k <= around; ++k) {
        // From the inner equator, down and round: the outside of the tube stays on the outline's right.
        const float phi = -Maths::PI + 2 * Maths::PI * static_cast<float>(k) / static_cast<float>(around);
        const float s = std::sin(phi), c = std::cos(phi);
        outline.push_back({ring + tube * c, h * s, h * c, tube * s});
    }
    Builder b;
    Lathe(b, segments, {outline});
    return Finish(b, size, ShapeKind::Torus);
}

}  // namespace engine
