#pragma once
// Draws a mesh deformed on the CPU: first its blend shapes, in proportion to this renderer's weights,
// then its skin, each vertex moved by up to four bones. The mesh is shared (several renderers may
// deform one mesh, each with its own weights and bones); the deformed copy is this renderer's own.
//
// Deformation, for vertex v with shape deltas d_s and renderer weights w_s:
//   p = v + Σ_s (w_s / 100) · d_s            (normals likewise with the normal deltas, then renormalised)
// so weight 100 adds a shape's whole delta and 50 half of it. Weights are not clamped: the usual range
// is 0–100, and values outside it extrapolate (−30 pulls the other way, 150 goes half again beyond).
// Then, when the mesh has bone weights and the renderer has bones, linear blend skinning:
//   p' = Σ_k (weight_k / Σ weight) · (rendererWorldToLocal · bone_k.localToWorld · bindPose_k) · p
// The result is in the renderer's own local space, drawn with its object's transform; with every bone
// where it was when CalculateBindPoses was taken, p' = p.
//
// The deformed mesh is rebuilt only when something it depends on changed: the shared mesh (or its
// GetVersion), a weight, the bone list, a bone's world placement (Transform::GetWorldVersion) or, for
// a skinned mesh, the renderer's own. An idle frame costs a few comparisons.
//
// Content gives the weights, the mesh's registered name (meshes are built in code: Mesh::Register),
// the materials, the bones and the root bone; code may instead set sharedMesh directly.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "engine/math/Matrix4x4.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"  // the field traits of std::shared_ptr<Mesh>

namespace engine {

class SkinnedMeshRenderer final : public Component {
public:
    ~SkinnedMeshRenderer() override;

    /// The mesh to deform; may be shared with other renderers. Null draws nothing.
    std::shared_ptr<Mesh> sharedMesh;
    /// Name under which the mesh was registered (Mesh::Register); looked up at Awake when sharedMesh
    /// is not set by then. Empty for a mesh that code sets.
    std::string meshName;
    /// One per sub-mesh, in sub-mesh order; a sub-mesh without a material is not drawn.
    std::vector<std::shared_ptr<Material>> materials;
    /// The skeleton: bone i moves the influences with bone index i, relative to the mesh's bind pose i.
    std::vector<Handle<Transform>> bones;
    /// The bone the skeleton hangs from, for code that moves or follows the skeleton as a whole. The
    /// deformation itself reads only `bones`.
    Handle<Transform> rootBone;

    void Awake() override;

    // --- Blend shape weights ---------------------------------------------------------------------
    /// The shared mesh's number of blend shapes (0 without a mesh).
    int GetBlendShapeCount() const;
    /// The weight of shape `index` (0 until set); 0, with an error line, for a shape the mesh lacks.
    float GetBlendShapeWeight(int index) const;
    /// Sets the weight of shape `index` (usually 0–100; not clamped). A shape the mesh lacks is an error
    /// line and changes nothing.
    void SetBlendShapeWeight(int index, float weight);

    // --- The deformed mesh -----------------------------------------------------------------------
    /// The deformed mesh, rebuilt first if anything it depends on changed, else as it was (same
    /// object, same GetVersion). Holds no blend shapes or skin; vertices in this renderer's local
    /// space, bounds fitted. Null without a shared mesh.
    std::shared_ptr<const Mesh> GetBakedMesh();
    /// Writes the deformed mesh into `out` (its name, vertices, normals, texture coordinates and
    /// sub-meshes; bounds fitted). Without a shared mesh `out` is cleared.
    void BakeMesh(Mesh& out);
    /// The bind poses that make the bones' current placement the rest pose: per bone,
    /// bone.GetWorldToLocalMatrix() × this renderer's local-to-world matrix (identity for an empty
    /// handle). Code that builds a character gives these to Mesh::SetBindPoses.
    std::vector<Matrix4x4> CalculateBindPoses() const;

    static void Reflect(TypeInfo<SkinnedMeshRenderer>& t) {
        t.Field("sharedMesh", &SkinnedMeshRenderer::sharedMesh)
            .Field("meshName", &SkinnedMeshRenderer::meshName)
            .Field("materials", &SkinnedMeshRenderer::materials)
            .Field("bones", &SkinnedMeshRenderer::bones)
            .Field("rootBone", &SkinnedMeshRenderer::rootBone)
            .Field("blendShapeWeights", &SkinnedMeshRenderer::blendShapeWeights_);
    }

private:
    /// What a bone looked like at the last bake.
    struct BoneState {
        ObjectId id;
        /// Its world version, or kMissingBone when its handle read empty.
        uint64_t worldVersion = 0;
    };
    static constexpr uint64_t kMissingBone = UINT64_MAX;

    bool CheckShapeIndex(int index, const char* what) const;
    /// Whether the mesh, the bone list or a bone's liveness changed since the last bake: the checks
    /// of the skin must run again.
    bool SkinInputsChanged() const;
    /// Whether anything the deformation reads changed since the last bake.
    bool NeedsBake() const;
    /// Checks the mesh and bones against each other and logs what will be left out.
    void Rebind();
    void Bake();
    /// Bone k's skinning matrix (identity for a missing bone or bind pose).
    Matrix4x4 SkinMatrix(size_t bone, const Matrix4x4& worldToLocal) const;

    /// Per blend shape; entries past the mesh's shape count are kept but unused.
    std::vector<float> blendShapeWeights_;

    std::shared_ptr<Mesh> baked_;
    std::weak_ptr<const Mesh> bakedFrom_;
    const Mesh* bakedFromAddress_ = nullptr;
    uint64_t bakedFromVersion_ = 0;
    std::vector<float> bakedWeights_;
    std::vector<BoneState> bakedBones_;
    uint64_t bakedSelfVersion_ = 0;
    bool hasBaked_ = false;
    /// Results of the last Rebind: which shapes fit the vertices, and whether to skin at all.
    std::vector<bool> shapeUsable_;
    bool skinned_ = false;
};

}  // namespace engine
