#pragma once
// Holds the mesh its object's MeshRenderer draws (and a mesh collider may collide with).

#include <memory>

#include "engine/content/FieldTraits.h"
#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/render/Mesh.h"

namespace engine {

/// A mesh field. Meshes are built at run time, so content can only give null; copying the field
/// (template instantiation) shares the mesh.
template <> struct FieldTraits<std::shared_ptr<Mesh>> : PlainFieldTraits {
    static bool Read(const JsonValue& json, std::shared_ptr<Mesh>& out, ReadContext& context);
    static JsonValue Write(const std::shared_ptr<Mesh>&);
};

class MeshFilter final : public Component {
public:
    ~MeshFilter() override;

    /// The mesh to draw; may be shared with other objects. Replacing it is how a new build is shown.
    std::shared_ptr<Mesh> mesh;

    static void Reflect(TypeInfo<MeshFilter>& t) { t.Field("mesh", &MeshFilter::mesh); }
};

}  // namespace engine
