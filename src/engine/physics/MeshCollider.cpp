/*
 * Picks the mesh a collider uses and finds the point on its triangles nearest to a world position.
 * A mesh set in code wins over the MeshFilter's, which is reached through a cached handle. The
 * nearest-point search tests every triangle, so its cost grows with the mesh.
 */
#include "engine/physics/MeshCollider.h"

#include "engine/core/Transform.h"
#include "engine/physics/SweepMath.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"

namespace engine {

MeshCollider::~MeshCollider() = default;

void MeshCollider::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
    mesh_ = std::move(mesh);
    // Rebuilds at once, so the new mesh must already be stored.
    ShapeChanged();
}

std::shared_ptr<Mesh> MeshCollider::GetMesh() const {
    if (mesh_) return mesh_;
    const MeshFilter* filter = Filter();
    return filter ? filter->mesh : nullptr;
}

const Mesh* MeshCollider::PeekMesh() const {
    if (mesh_) return mesh_.get();
    const MeshFilter* filter = Filter();
    return filter ? filter->mesh.get() : nullptr;
}

const MeshFilter* MeshCollider::Filter() const {
    const MeshFilter* filter = filter_.Get();
    // A failed search is not remembered: without a MeshFilter each call searches again, so one
    // added later is found.
    if (!filter) {
        filter = GetComponent<MeshFilter>();
        filter_ = const_cast<MeshFilter*>(filter);
    }
    return filter;
}

Vector3 MeshCollider::ClosestPoint(Vector3 point) const {
    const Transform* transform = GetTransform();
    // Holding a share keeps the vertex and index lists referenced below alive.
    std::shared_ptr<Mesh> mesh = GetMesh();
    if (!mesh) return transform->GetPosition();
    const Matrix4x4& toWorld = transform->GetLocalToWorldMatrix();
    const std::vector<Vector3>& vertices = mesh->GetVertices();
    bool found = false;
    Vector3 best;
    float bestSq = 0;
    for (int sub = 0; sub < mesh->GetSubMeshCount(); ++sub) {
        const std::vector<int>& triangles = mesh->GetTriangles(sub);
        // An incomplete last triple is skipped: 7 indices give triangles at 0 and 3 only.
        for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
            // Distances are compared in world space, since uneven scale can change which triangle
            // is nearest.
            const Vector3 a = toWorld.MultiplyPoint3x4(vertices[triangles[i]]);
            const Vector3 b = toWorld.MultiplyPoint3x4(vertices[triangles[i + 1]]);
            const Vector3 c = toWorld.MultiplyPoint3x4(vertices[triangles[i + 2]]);
            const Vector3 q = sweepmath::ClosestPointOnTriangle(point, a, b, c);
            const float sq = (q - point).SqrMagnitude();
            if (!found || sq < bestSq) {
                found = true;
                best = q;
                bestSq = sq;
            }
        }
    }
    return found ? best : transform->GetPosition();
}

}  // namespace engine
