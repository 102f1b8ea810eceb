#pragma once
// A collider made of a mesh's triangles (every sub-mesh), for static geometry such as road segments.
// The mesh is the one set with SetMesh, or else the MeshFilter's on the same object; the collider is
// rebuilt whenever that mesh changes (its version moves on) or another mesh is put in its place, at
// the latest before the next fixed step or character move. A mesh collider never moves as a dynamic
// body: with a non-kinematic Rigidbody it acts as kinematic (with a warning).

#include <memory>

#include "engine/content/TypeInfo.h"
#include "engine/core/Handle.h"
#include "engine/physics/Collider.h"

namespace engine {

class Mesh;
class MeshFilter;

class MeshCollider final : public Collider {
public:
    MeshCollider() : Collider(ColliderShape::Mesh) {}
    ~MeshCollider() override;

    /// The mesh set in code, or null (then the MeshFilter's mesh is used).
    const std::shared_ptr<Mesh>& GetSharedMesh() const { return mesh_; }
    void SetSharedMesh(std::shared_ptr<Mesh> mesh);
    /// The mesh collided with now: the one set in code, else the MeshFilter's; may be null.
    std::shared_ptr<Mesh> GetMesh() const;
    /// GetMesh without sharing it: for a look at which mesh it is, as the physics world takes before
    /// every step and query.
    const Mesh* PeekMesh() const;

    /// The nearest point on the mesh's triangles (the point itself is never "inside" a mesh); the
    /// object's position when the mesh has no triangles.
    Vector3 ClosestPoint(Vector3 point) const override;

    static void Reflect(TypeInfo<MeshCollider>& t) { t.Inherit<Collider>(); }

private:
    /// The object's MeshFilter, found once.
    const MeshFilter* Filter() const;

    std::shared_ptr<Mesh> mesh_;
    /// The object's MeshFilter as last found: the physics world asks for the mesh before every step
    /// and character move, and a handle is cheaper than searching the components each time.
    mutable Handle<MeshFilter> filter_;
};

}  // namespace engine
