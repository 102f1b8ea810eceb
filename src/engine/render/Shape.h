#pragma once
// Gives its object a simple solid to draw: on Awake it puts the mesh of `kind` at `size` into the
// object's MeshFilter (adding one if there is none); the MeshRenderer beside it gives the colour.
// Identical shapes (same kind, size and segments) share one mesh, so a track of many equal props costs
// one upload. The shared meshes are kept in Mesh's named-mesh registry under "Shape/…" names: they live
// until Mesh::ClearRegistered or Shape::ClearCache, and nobody should change them in place.
//
//   {"type": "Shape", "fields": {"kind": "Cylinder", "size": [0.2, 2, 0.2], "segments": 12}}

#include <memory>
#include <string>

#include "engine/content/FieldTraits.h"
#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/math/Vector3.h"
#include "engine/render/Mesh.h"
#include "engine/render/Primitives.h"

namespace engine {

EnumNames<ShapeKind> ReflectEnum(ShapeKind*);

class Shape final : public Component {
public:
    ~Shape() override;

    ShapeKind kind = ShapeKind::Box;
    /// The shape's bounding box in local units, centred on the object's origin.
    Vector3 size = Vector3::One();
    /// Corners around the axis of a round shape (clamped as Primitives does; the Box has none).
    int segments = 16;

    void Awake() override;
    /// Puts the mesh for the current fields into the MeshFilter again (after code changed them).
    void Rebuild();

    /// The one mesh for these fields, built on first use.
    static std::shared_ptr<Mesh> SharedMesh(ShapeKind kind, Vector3 size, int segments);
    /// The registry name SharedMesh keeps that mesh under.
    static std::string CacheName(ShapeKind kind, Vector3 size, int segments);
    /// Forgets every shared shape mesh (tests); objects holding one keep it.
    static void ClearCache();

    static void Reflect(TypeInfo<Shape>& t) {
        t.Field("kind", &Shape::kind).Field("size", &Shape::size).Field("segments", &Shape::segments);
    }
};

}  // namespace engine
