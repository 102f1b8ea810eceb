/*
 * Deforms a shared mesh on the CPU into a private copy and keeps that copy until an input changes.
 * A request for the deformed mesh compares the current mesh, weights, bones and transforms with a
 * snapshot taken at the last bake, and bakes only when something differs. A bake first rechecks
 * mesh against bones if either changed, then applies blend shapes, then skinning, and finally
 * stores the result and the new snapshot. Every bake starts from the shared mesh's own vertices,
 * so deformations never accumulate and the shared mesh is not written to.
 */
#include "engine/render/SkinnedMeshRenderer.h"

#include <string>
#include <utility>

#include "engine/log/Log.h"

namespace engine {

namespace {

/// The geometry of `from` into `to`: name, vertices, normals, texture coordinates, colours, sub-meshes,
/// bounds.
void CopyGeometry(const Mesh& from, Mesh& to) {
    // Bone weights, bind poses and blend shapes are deliberately not carried over: the vertices
    // may already be deformed, and a copy that kept them could be deformed a second time.
    to.Clear();
    to.name = from.name;
    to.SetVertices(from.GetVertices());
    to.SetNormals(from.GetNormals());
    to.SetUV(from.GetUV());
    to.SetColors(from.GetColors());
    to.SetSubMeshCount(from.GetSubMeshCount());
    for (int i = 0; i < from.GetSubMeshCount(); ++i) to.SetTriangles(from.GetTriangles(i), i);
    to.RecalculateBounds();
}

}  // namespace

// Out of line so the vtable lives in one object file.
SkinnedMeshRenderer::~SkinnedMeshRenderer() = default;

// A mesh set by code wins over the name. The lookup happens only here, so after a failed one
// sharedMesh stays null and GetBakedMesh returns null until code assigns a mesh.
void SkinnedMeshRenderer::Awake() {
    if (sharedMesh || meshName.empty()) return;
    sharedMesh = Mesh::Find(meshName);
    if (!sharedMesh)
        Log::Error("SkinnedMeshRenderer on '" + GetName() + "': no mesh is registered as '" + meshName +
                   "'; register it with Mesh::Register before the object is created, or set sharedMesh");
}

int SkinnedMeshRenderer::GetBlendShapeCount() const { return sharedMesh ? sharedMesh->GetBlendShapeCount() : 0; }

// Without a mesh the shape count is 0, so every index fails here and callers need no null check of
// their own.
bool SkinnedMeshRenderer::CheckShapeIndex(int index, const char* what) const {
    if (index >= 0 && index < GetBlendShapeCount()) return true;
    Log::Error("SkinnedMeshRenderer on '" + GetName() + "': " + what + " of blend shape " + std::to_string(index) +
               ", but " + (sharedMesh ? "mesh '" + sharedMesh->name + "'" : std::string("its missing mesh")) +
               " has " + std::to_string(GetBlendShapeCount()) + " blend shapes");
    return false;
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
    if (!CheckShapeIndex(index, "asked for the weight")) return 0;
    auto i = static_cast<size_t>(index);
    // The weight list grows only as weights are set, so it may be shorter than the shape count; a
    // missing entry reads as 0.
    return i < blendShapeWeights_.size() ? blendShapeWeights_[i] : 0;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
    if (!CheckShapeIndex(index, "set the weight")) return;
    auto i = static_cast<size_t>(index);
    // Setting shape 3 on an empty list makes four entries, the first three 0. No dirty flag is
    // needed, as NeedsBake compares the values.
    if (i >= blendShapeWeights_.size()) blendShapeWeights_.resize(i + 1, 0.0f);
    blendShapeWeights_[i] = weight;
}

std::vector<Matrix4x4> SkinnedMeshRenderer::CalculateBindPoses() const {
    std::vector<Matrix4x4> poses;
    poses.reserve(bones.size());
    const Matrix4x4& meshToWorld = GetTransform()->GetLocalToWorldMatrix();
    for (const Handle<Transform>& bone : bones)
        poses.push_back(bone ? bone->GetWorldToLocalMatrix() * meshToWorld : Matrix4x4::Identity());
    return poses;
}

// The order of the tests matters: a null sharedMesh either differs from the recorded address or,
// before the first bake, meets an expired weak pointer, so GetVersion is never called on null.
bool SkinnedMeshRenderer::SkinInputsChanged() const {
    // The address alone could be a new mesh where a freed one was; the weak pointer tells them apart.
    if (sharedMesh.get() != bakedFromAddress_ || bakedFrom_.expired() ||
        sharedMesh->GetVersion() != bakedFromVersion_)
        return true;
    if (bones.size() != bakedBones_.size()) return true;
    for (size_t i = 0; i < bones.size(); ++i) {
        const BoneState& seen = bakedBones_[i];
        // Liveness is compared besides the id, so a handle that keeps its id but now reads empty
        // still triggers a new check. The size test above keeps the index inside bakedBones_.
        if (bones[i].Id() != seen.id || bool(bones[i]) != (seen.worldVersion != kMissingBone)) return true;
    }
    return false;
}

bool SkinnedMeshRenderer::NeedsBake() const {
    if (!hasBaked_ || SkinInputsChanged()) return true;
    // Bake sizes bakedWeights_ to match shapeUsable_, so the index below is in range. Weights past
    // the mesh's shape count are not looked at and cause no bake.
    const size_t shapes = shapeUsable_.size();
    for (size_t i = 0; i < shapes; ++i) {
        float weight = i < blendShapeWeights_.size() ? blendShapeWeights_[i] : 0.0f;
        if (weight != bakedWeights_[i]) return true;
    }
    // Blend shapes work in local space, so an unskinned mesh can move about without being baked
    // again.
    if (!skinned_) return false;
    for (size_t i = 0; i < bones.size(); ++i) {
        const Transform* bone = bones[i].Get();
        if (bone && bone->GetWorldVersion() != bakedBones_[i].worldVersion) return true;
    }
    // The renderer's world-to-local matrix is part of each live bone's skin matrix, so moving the
    // renderer alone changes the result.
    return GetTransform()->GetWorldVersion() != bakedSelfVersion_;
}

// Runs only when the mesh or the bone list changed, which keeps its log lines from repeating at
// every bake.
void SkinnedMeshRenderer::Rebind() {
    const Mesh& mesh = *sharedMesh;
    const std::string where = "SkinnedMeshRenderer on '" + GetName() + "', mesh '" + mesh.name + "'";
    const size_t vertexCount = mesh.GetVertices().size();

    shapeUsable_.assign(static_cast<size_t>(mesh.GetBlendShapeCount()), true);
    for (size_t s = 0; s < shapeUsable_.size(); ++s) {
        const BlendShape& shape = *mesh.GetBlendShape(static_cast<int>(s));
        if (shape.deltaVertices.size() == vertexCount &&
            (shape.deltaNormals.empty() || shape.deltaNormals.size() == vertexCount))
            continue;
        // The vertices were replaced after the shape was added.
        shapeUsable_[s] = false;
        Log::Error(where + ": blend shape '" + shape.name + "' has " + std::to_string(shape.deltaVertices.size()) +
                   " deltas for " + std::to_string(vertexCount) + " vertices and is left out; add it again");
    }

    const std::vector<BoneWeight>& weights = mesh.GetBoneWeights();
    skinned_ = !bones.empty() && !weights.empty();
    if (skinned_ && weights.size() != vertexCount) {
        skinned_ = false;
        Log::Error(where + ": " + std::to_string(weights.size()) + " bone weights for " + std::to_string(vertexCount) +
                   " vertices; the mesh is drawn unskinned until its bone weights are set again");
    }
    if (!skinned_) return;
    // Too few bind poses do not turn skinning off; SkinMatrix uses the identity for those bones.
    if (mesh.GetBindPoses().size() < bones.size())
        Log::Error(where + ": " + std::to_string(mesh.GetBindPoses().size()) + " bind poses for " +
                   std::to_string(bones.size()) +
                   " bones; the bones without one move their vertices as if bound at the renderer's origin "
                   "(set them with Mesh::SetBindPoses(CalculateBindPoses()))");
    for (size_t i = 0; i < bones.size(); ++i)
        if (!bones[i])
            Log::Warning(where + ": bone " + std::to_string(i) +
                         " is missing; its vertices stay where the bind pose put them");
    // This scan has to stay last, because it returns from the whole method at the first bad
    // influence.
    for (size_t v = 0; v < weights.size(); ++v)
        for (size_t k = 0; k < 4; ++k)
            if (weights[v].weight[k] > 0 && static_cast<size_t>(weights[v].boneIndex[k]) >= bones.size()) {
                Log::Error(where + ": vertex " + std::to_string(v) + " is weighted to bone " +
                           std::to_string(weights[v].boneIndex[k]) + " but the renderer has " +
                           std::to_string(bones.size()) + " bones; such influences are left out");
                return;  // one line is enough to point at the fault
            }
}

Matrix4x4 SkinnedMeshRenderer::SkinMatrix(size_t bone, const Matrix4x4& worldToLocal) const {
    const Transform* transform = bones[bone].Get();
    if (!transform) return Matrix4x4::Identity();
    const std::vector<Matrix4x4>& bindPoses = sharedMesh->GetBindPoses();
    const Matrix4x4& bindPose = bone < bindPoses.size() ? bindPoses[bone] : Matrix4x4::Identity();
    // Read right to left: renderer space at bind time, to bone space, to world, to renderer space
    // now. With the renderer at x = 5 and a bone bound at x = 2, the bind pose shifts by +3;
    // unmoved, the bone gives 3 + 2 - 5 = 0, and moved to x = 4 it gives 3 + 4 - 5 = +2.
    return worldToLocal * transform->GetLocalToWorldMatrix() * bindPose;
}

// Needs a non-null sharedMesh, which GetBakedMesh checks first.
void SkinnedMeshRenderer::Bake() {
    const Mesh& mesh = *sharedMesh;
    // Narrower than SkinInputsChanged: a changed bone list calls for new checks, but not for
    // copying triangles, colours and texture coordinates again.
    const bool topologyChanged = !hasBaked_ || sharedMesh.get() != bakedFromAddress_ || bakedFrom_.expired() ||
                                 mesh.GetVersion() != bakedFromVersion_;
    if (!hasBaked_ || SkinInputsChanged()) Rebind();
    // The same object is refilled by later bakes, so whoever holds the pointer sees its contents
    // change; BakeMesh gives an independent copy.
    if (!baked_) baked_ = std::make_shared<Mesh>();
    if (topologyChanged) CopyGeometry(mesh, *baked_);

    std::vector<Vector3> positions = mesh.GetVertices();
    std::vector<Vector3> normals = mesh.GetNormals();
    bool normalsMoved = false;

    bakedWeights_.assign(shapeUsable_.size(), 0.0f);
    for (size_t s = 0; s < shapeUsable_.size(); ++s) {
        float weight = s < blendShapeWeights_.size() ? blendShapeWeights_[s] : 0.0f;
        // Recorded even for a shape that is left out, otherwise NeedsBake would see a difference
        // on every call.
        bakedWeights_[s] = weight;
        if (weight == 0 || !shapeUsable_[s]) continue;
        const BlendShape& shape = *mesh.GetBlendShape(static_cast<int>(s));
        const float factor = weight / 100.0f;
        for (size_t v = 0; v < positions.size(); ++v) positions[v] += shape.deltaVertices[v] * factor;
        if (!shape.deltaNormals.empty() && !normals.empty()) {
            for (size_t v = 0; v < normals.size(); ++v) normals[v] += shape.deltaNormals[v] * factor;
            normalsMoved = true;
        }
    }

    bakedBones_.resize(bones.size());
    for (size_t i = 0; i < bones.size(); ++i) {
        const Transform* bone = bones[i].Get();
        // Recorded for unskinned meshes too, since SkinInputsChanged compares the bone list either
        // way.
        bakedBones_[i] = {bones[i].Id(), bone ? bone->GetWorldVersion() : kMissingBone};
    }
    bakedSelfVersion_ = GetTransform()->GetWorldVersion();

    if (skinned_) {
        const Matrix4x4& worldToLocal = GetTransform()->GetWorldToLocalMatrix();
        std::vector<Matrix4x4> skin(bones.size());
        for (size_t i = 0; i < bones.size(); ++i) skin[i] = SkinMatrix(i, worldToLocal);
        const std::vector<BoneWeight>& weights = mesh.GetBoneWeights();
        for (size_t v = 0; v < positions.size(); ++v) {
            const BoneWeight& w = weights[v];
            float total = 0;
            Vector3 position, normal;
            for (size_t k = 0; k < 4; ++k) {
                // The negated comparison also drops a NaN weight. The index test skips the
                // influences Rebind warned about.
                if (!(w.weight[k] > 0) || static_cast<size_t>(w.boneIndex[k]) >= skin.size()) continue;
                const Matrix4x4& m = skin[static_cast<size_t>(w.boneIndex[k])];
                total += w.weight[k];
                position += m.MultiplyPoint3x4(positions[v]) * w.weight[k];
                if (!normals.empty()) normal += m.MultiplyVector(normals[v]) * w.weight[k];
            }
            // A vertex no bone holds stays where the blend shapes put it.
            if (total <= 0) continue;
            // Dividing by the weights actually used makes up for skipped influences: with 0.6 and
            // 0.2 left, total is 0.8 and the shares become 0.75 and 0.25.
            positions[v] = position / total;
            if (!normals.empty()) normals[v] = normal / total;
        }
        normalsMoved = normalsMoved || !normals.empty();
    }
    // Renormalised once, after both stages; normals that neither stage touched keep the shared
    // mesh's exact values.
    if (normalsMoved)
        for (Vector3& n : normals) n.Normalize();

    baked_->SetVertices(std::move(positions));
    baked_->SetNormals(std::move(normals));
    // The renderer culls by mesh bounds, so they must follow the deformed vertices.
    baked_->RecalculateBounds();

    // Held weakly, so this record does not keep a replaced mesh alive.
    bakedFrom_ = sharedMesh;
    bakedFromAddress_ = sharedMesh.get();
    bakedFromVersion_ = mesh.GetVersion();
    hasBaked_ = true;
}

std::shared_ptr<const Mesh> SkinnedMeshRenderer::GetBakedMesh() {
    if (!sharedMesh) return nullptr;
    if (NeedsBake()) Bake();
    return baked_;
}

void SkinnedMeshRenderer::BakeMesh(Mesh& out) {
    std::shared_ptr<const Mesh> baked = GetBakedMesh();
    if (!baked) {
        out.Clear();
        return;
    }
    CopyGeometry(*baked, out);
}

}  // namespace engine
