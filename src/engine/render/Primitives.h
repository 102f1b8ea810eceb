#pragma once
// Simple solids built in code, for props and placeholders: each a new Mesh with normals, texture
// coordinates and one sub-mesh, whose bounding box is exactly `size` centred on the origin, fronts
// facing outward (see Mesh.h for the winding). Round shapes have `segments` corners around their axis,
// which is +y for the Capsule, Cylinder, Cone, Diamond and Torus. Low poly by design: at the default 16
// segments a sphere is 224 triangles.
//
// Sizes below MIN_SIZE on an axis are raised to it, so every normal is defined; segment counts are
// clamped to [MIN_SEGMENTS, MAX_SEGMENTS].

#include <memory>

#include "engine/math/Vector3.h"
#include "engine/render/Mesh.h"

namespace engine {

enum class ShapeKind {
    /// Six flat faces.
    Box,
    /// An ellipsoid when the sizes differ; smooth.
    Sphere,
    /// A cylinder with rounded ends, each as tall as half the narrower of x and z (less when the
    /// capsule is shorter than that); smooth.
    Capsule,
    /// Capped; smooth around, with sharp rims.
    Cylinder,
    /// A capped base at the bottom, the tip at the top.
    Cone,
    /// A cut gem, table up: a flat top, a short crown of alternating triangles, a thin girdle and a
    /// pointed pavilion below, every facet shaded flat so it catches the light facet by facet.
    Diamond,
    /// A ring round the y axis: x and z give the outer size, y the tube's thickness.
    Torus,
};

class Primitives {
public:
    static constexpr int MIN_SEGMENTS = 3;
    static constexpr int MAX_SEGMENTS = 64;
    static constexpr float MIN_SIZE = 0.0001f;

    /// A new mesh of `kind` (named after it); `segments` is ignored by the Box.
    static std::shared_ptr<Mesh> Create(ShapeKind kind, Vector3 size, int segments = 16);

    static std::shared_ptr<Mesh> Box(Vector3 size);
    static std::shared_ptr<Mesh> Sphere(Vector3 size, int segments = 16);
    static std::shared_ptr<Mesh> Capsule(Vector3 size, int segments = 16);
    static std::shared_ptr<Mesh> Cylinder(Vector3 size, int segments = 16);
    static std::shared_ptr<Mesh> Cone(Vector3 size, int segments = 16);
    /// Looks best with few segments (8 gives a classic cut).
    static std::shared_ptr<Mesh> Diamond(Vector3 size, int segments = 8);
    static std::shared_ptr<Mesh> Torus(Vector3 size, int segments = 16);

    /// "Box", "Sphere", ... as content spells the kind.
    static const char* KindName(ShapeKind kind);
};

}  // namespace engine
