#include "engine/render/Mesh.h"

#include <string>
#include <utility>

#include "engine/log/Log.h"

namespace engine {

namespace {

std::string Describe(const Mesh& mesh) { return "Mesh '" + mesh.name + "'"; }

}  // namespace

void Mesh::SetVertices(std::vector<Vector3> vertices) {
    vertices_ = std::move(vertices);
    ++version_;
}

bool Mesh::CheckPerVertex(size_t count, const char* what) const {
    if (count == 0 || count == vertices_.size()) return true;
    Log::Error(Describe(*this) + ": " + std::to_string(count) + " " + what + " for " +
               std::to_string(vertices_.size()) + " vertices; give one per vertex (set the vertices first)");
    return false;
}

bool Mesh::SetNormals(std::vector<Vector3> normals) {
    if (!CheckPerVertex(normals.size(), "normals")) return false;
    normals_ = std::move(normals);
    ++version_;
    return true;
}

bool Mesh::SetUV(std::vector<Vector2> uv) {
    if (!CheckPerVertex(uv.size(), "texture coordinates")) return false;
    uv_ = std::move(uv);
    ++version_;
    return true;
}

void Mesh::SetSubMeshCount(int count) {
    subMeshes_.resize(count < 0 ? 0 : static_cast<size_t>(count));
    ++version_;
}

const std::vector<int>& Mesh::GetTriangles(int subMesh) const {
    static const std::vector<int> none;
    if (subMesh < 0 || subMesh >= GetSubMeshCount()) {
        Log::Error(Describe(*this) + " has no sub-mesh " + std::to_string(subMesh) + " (it has " +
                   std::to_string(GetSubMeshCount()) + ")");
        return none;
    }
    return subMeshes_[static_cast<size_t>(subMesh)];
}

bool Mesh::SetTriangles(std::vector<int> triangles, int subMesh) {
    if (subMesh < 0 || subMesh >= GetSubMeshCount()) {
        Log::Error(Describe(*this) + " has no sub-mesh " + std::to_string(subMesh) + " (it has " +
                   std::to_string(GetSubMeshCount()) + "); call SetSubMeshCount first");
        return false;
    }
    if (triangles.size() % 3 != 0) {
        Log::Error(Describe(*this) + ": sub-mesh " + std::to_string(subMesh) + " given " +
                   std::to_string(triangles.size()) + " indices, which is not a whole number of triangles");
        return false;
    }
    const int vertexCount = static_cast<int>(vertices_.size());
    for (int index : triangles) {
        if (index < 0 || index >= vertexCount) {
            Log::Error(Describe(*this) + ": sub-mesh " + std::to_string(subMesh) + " indexes vertex " +
                       std::to_string(index) + " of " + std::to_string(vertexCount) + "; set the vertices first");
            return false;
        }
    }
    subMeshes_[static_cast<size_t>(subMesh)] = std::move(triangles);
    ++version_;
    return true;
}

void Mesh::RecalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = Bounds();
        return;
    }
    Vector3 lo = vertices_.front(), hi = vertices_.front();
    for (const Vector3& v : vertices_) {
        lo = Vector3::Min(lo, v);
        hi = Vector3::Max(hi, v);
    }
    bounds_ = Bounds::FromMinMax(lo, hi);
}

void Mesh::Clear() {
    vertices_.clear();
    normals_.clear();
    uv_.clear();
    subMeshes_.clear();
    ++version_;
}

}  // namespace engine
