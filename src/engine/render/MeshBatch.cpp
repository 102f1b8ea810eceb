#include "engine/render/MeshBatch.h"

#include <algorithm>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector3.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"

namespace engine {

namespace {

constexpr int LIT = 0;
constexpr int UNLIT = 1;

/// The source's mesh when every sub-mesh it draws can go into a batch; nullptr otherwise.
const Mesh* MergeableMesh(const MeshRenderer& source) {
    const MeshFilter* filter = source.GetComponent<MeshFilter>();
    const Mesh* mesh = filter ? filter->mesh.get() : nullptr;
    // A batch is lit per vertex throughout: a mesh without normals would need its own shading.
    if (!mesh || mesh->GetVertices().empty() || mesh->GetNormals().size() != mesh->GetVertices().size())
        return nullptr;
    const int drawn = std::min(mesh->GetSubMeshCount(), static_cast<int>(source.materials.size()));
    bool any = false;
    for (int s = 0; s < drawn; ++s) {
        const Material* material = source.materials[static_cast<size_t>(s)].get();
        if (!material) continue;
        if (material->transparent || !material->texture.empty()) return nullptr;
        any = true;
    }
    return any ? mesh : nullptr;
}

/// What is being built: one vertex list, triangles split by lit and unlit.
struct Merged {
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<Color> colors;
    std::vector<int> triangles[2];
};

void Append(Merged& out, const Mesh& mesh, const MeshRenderer& source, const Matrix4x4& toBatch) {
    // Normals go through the inverse-transpose, so they stay perpendicular under uneven scale.
    const Matrix4x4 normalMatrix = toBatch.Inverse().Transpose();
    // A mirroring transform turns every triangle's front round; swapping two corners turns it back.
    const bool mirrored = Vector3::Dot(Vector3::Cross(toBatch.MultiplyVector(Vector3::Right()),
                                                      toBatch.MultiplyVector(Vector3::Up())),
                                       toBatch.MultiplyVector(Vector3::Forward())) < 0;
    const std::vector<Vector3>& vertices = mesh.GetVertices();
    const std::vector<Vector3>& normals = mesh.GetNormals();
    const std::vector<Color>& colors = mesh.GetColors();
    const int drawn = std::min(mesh.GetSubMeshCount(), static_cast<int>(source.materials.size()));
    for (int s = 0; s < drawn; ++s) {
        const Material* material = source.materials[static_cast<size_t>(s)].get();
        if (!material) continue;
        // Each drawn sub-mesh gets its own copy of the vertices, in its material's colour.
        const int base = static_cast<int>(out.vertices.size());
        for (size_t i = 0; i < vertices.size(); ++i) {
            out.vertices.push_back(toBatch.MultiplyPoint3x4(vertices[i]));
            const Vector3 n = normalMatrix.MultiplyVector(normals[i]);
            const float length = n.Magnitude();
            out.normals.push_back(length > 0 ? n / length : normals[i]);
            out.colors.push_back(colors.empty() ? material->color : material->color * colors[i]);
        }
        std::vector<int>& into = out.triangles[material->unlit ? UNLIT : LIT];
        const std::vector<int>& triangles = mesh.GetTriangles(s);
        for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
            into.push_back(base + triangles[t]);
            into.push_back(base + triangles[mirrored ? t + 2 : t + 1]);
            into.push_back(base + triangles[mirrored ? t + 1 : t + 2]);
        }
    }
}

}  // namespace

// Out of line so the vtable lives in one object file.
MeshBatch::~MeshBatch() = default;

void MeshBatch::Start() { Build(); }

void MeshBatch::Build() {
    GameObject* self = GetGameObject();
    const Matrix4x4 worldToBatch = GetTransform()->GetWorldToLocalMatrix();
    Merged merged;
    std::vector<Handle<MeshRenderer>> sources;
    for (MeshRenderer* source : self->GetComponentsInChildren<MeshRenderer>(false)) {
        if (source->GetGameObject() == self) continue;
        // A renderer switched off by someone else stays off and out of the batch.
        const bool mergedBefore = std::find(merged_.begin(), merged_.end(), Handle<MeshRenderer>(source)) != merged_.end();
        if (!source->IsEnabled() && !mergedBefore) continue;
        const Mesh* mesh = MergeableMesh(*source);
        if (!mesh) continue;
        Append(merged, *mesh, *source, worldToBatch * source->GetTransform()->GetLocalToWorldMatrix());
        sources.emplace_back(source);
    }

    auto* filter = GetComponent<MeshFilter>();
    if (!filter) filter = self->AddComponent<MeshFilter>();
    auto* renderer = GetComponent<MeshRenderer>();
    if (!renderer) renderer = self->AddComponent<MeshRenderer>();
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "MeshBatch " + GetName();
    mesh->SetVertices(std::move(merged.vertices));
    mesh->SetNormals(std::move(merged.normals));
    mesh->SetColors(std::move(merged.colors));
    renderer->materials.clear();
    for (int kind : {LIT, UNLIT}) {
        if (merged.triangles[kind].empty()) continue;
        const int subMesh = mesh->GetSubMeshCount();
        mesh->SetSubMeshCount(subMesh + 1);
        mesh->SetTriangles(std::move(merged.triangles[kind]), subMesh);
        auto material = std::make_shared<Material>();
        material->unlit = kind == UNLIT;
        renderer->materials.push_back(std::move(material));
    }
    mesh->RecalculateBounds();
    filter->mesh = std::move(mesh);

    for (const Handle<MeshRenderer>& source : sources) source->SetEnabled(false);
    mergedCount_ = static_cast<int>(sources.size());
    merged_ = std::move(sources);
}

}  // namespace engine
