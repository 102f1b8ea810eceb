/*
 * Stores mesh data behind setters that check their input before they touch anything, so a refused
 * call logs an error and leaves the mesh as it was. Counts and indices are compared with the
 * vertices held at that moment, which is why positions go in first, then attributes, triangles,
 * blend shapes and weights. Each accepted change of geometry or skin raises the version that users
 * of the mesh compare with the one they last saw. Bounds are refitted separately, except in the
 * bulk path for coloured triangles. A registry of shared pointers beside this lets meshes be found
 * by name.
 */
#include "engine/render/Mesh.h"

#include <map>
#include <string>
#include <utility>

#include "engine/state/WorldLocal.h"
#include "engine/log/Log.h"

namespace engine {

namespace {

std::string Describe(const Mesh& mesh) { return "Mesh '" + mesh.name + "'"; }

// The transparent comparator std::less<> lets Find search with a string_view without building a
// std::string.
std::map<std::string, std::shared_ptr<Mesh>, std::less<>>& Registered() {
    static WorldLocal<std::map<std::string, std::shared_ptr<Mesh>, std::less<>>> meshes;
    return *meshes;
}

}  // namespace

void Mesh::SetVertices(std::vector<Vector3> vertices) {
    vertices_ = std::move(vertices);
    ++version_;
}

// The shared gate for optional per-vertex data. A count of 0 passes because an empty list removes
// the attribute: with 4 vertices, 0 or 4 normals are accepted and 3 are refused.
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

bool Mesh::SetColors(std::vector<Color> colors) {
    if (!CheckPerVertex(colors.size(), "colours")) return false;
    colors_ = std::move(colors);
    ++version_;
    return true;
}

// The clamp comes before the cast because −1 as a size_t would ask for an enormous vector.
// Sub-meshes below the new count keep their triangles.
void Mesh::SetSubMeshCount(int count) {
    subMeshes_.resize(count < 0 ? 0 : static_cast<size_t>(count));
    ++version_;
}

const std::vector<int>& Mesh::GetTriangles(int subMesh) const {
    // Static because the function returns a reference, which must outlive the call even when there
    // is no such sub-mesh.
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
    // An empty list passes and empties the sub-mesh; 7 indices leave a remainder of 1 and are
    // refused.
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

bool Mesh::AssignColoredTriangles(std::span<const Vector3> vertices, std::span<const Color> colors,
                                  std::span<const int> triangles) {
    // Stricter than SetColors: an empty colour list is refused here unless there are no vertices
    // either.
    if (colors.size() != vertices.size() || triangles.size() % 3 != 0) {
        Log::Error(Describe(*this) + ": " + std::to_string(colors.size()) + " colours and " +
                   std::to_string(triangles.size()) + " indices for " + std::to_string(vertices.size()) +
                   " vertices; give one colour per vertex and three indices per triangle");
        return false;
    }
    for (int index : triangles)
        if (index < 0 || static_cast<size_t>(index) >= vertices.size()) {
            Log::Error(Describe(*this) + ": triangle index " + std::to_string(index) + " is outside its " +
                       std::to_string(vertices.size()) + " vertices");
            return false;
        }
    // assign() keeps each vector's capacity, where the setters' moves would drop it.
    vertices_.assign(vertices.begin(), vertices.end());
    colors_.assign(colors.begin(), colors.end());
    // These were sized or built for the previous vertices, so none of them may survive the
    // replacement.
    normals_.clear();
    uv_.clear();
    blendShapes_.clear();
    boneWeights_.clear();
    bindPoses_.clear();
    // Shrinking from several sub-meshes keeps the first one's vector, and so the capacity that the
    // assign below reuses.
    if (subMeshes_.size() != 1) subMeshes_.resize(1);
    subMeshes_[0].assign(triangles.begin(), triangles.end());
    ++version_;
    // After SetVertices this call is left to the caller.
    RecalculateBounds();
    return true;
}

void Mesh::RecalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = Bounds();
        return;
    }
    // Starting from a real vertex instead of zero keeps the origin out of the box: x values of 2
    // and 5 give 2 to 5, not 0 to 5.
    Vector3 lo = vertices_.front(), hi = vertices_.front();
    for (const Vector3& v : vertices_) {
        lo = Vector3::Min(lo, v);
        hi = Vector3::Max(hi, v);
    }
    bounds_ = Bounds::FromMinMax(lo, hi);
}

bool Mesh::AddBlendShape(std::string name, std::vector<Vector3> deltaVertices, std::vector<Vector3> deltaNormals) {
    // Compared directly rather than through CheckPerVertex, which would let an empty list through;
    // position deltas are required, while normal deltas may be left out.
    if (deltaVertices.size() != vertices_.size()) {
        Log::Error(Describe(*this) + ": blend shape '" + name + "' has " + std::to_string(deltaVertices.size()) +
                   " position deltas for " + std::to_string(vertices_.size()) +
                   " vertices; give one per vertex (set the vertices first)");
        return false;
    }
    if (!CheckPerVertex(deltaNormals.size(), "blend shape normal deltas")) return false;
    if (GetBlendShapeIndex(name) >= 0) {
        Log::Error(Describe(*this) + " already has a blend shape '" + name + "'; give each shape its own name");
        return false;
    }
    blendShapes_.push_back({std::move(name), std::move(deltaVertices), std::move(deltaNormals)});
    ++version_;
    return true;
}

// The pointer leads into the shape vector, so adding or clearing shapes can leave it dangling;
// fetch it again after such a change.
const BlendShape* Mesh::GetBlendShape(int index) const {
    if (index < 0 || index >= GetBlendShapeCount()) {
        Log::Error(Describe(*this) + " has no blend shape " + std::to_string(index) + " (it has " +
                   std::to_string(GetBlendShapeCount()) + ")");
        return nullptr;
    }
    return &blendShapes_[static_cast<size_t>(index)];
}

const std::string& Mesh::GetBlendShapeName(int index) const {
    static const std::string none;
    const BlendShape* shape = GetBlendShape(index);
    return shape ? shape->name : none;
}

// A linear search for an exact match that logs nothing when it fails, so AddBlendShape can use it
// to test whether a name is free.
int Mesh::GetBlendShapeIndex(std::string_view name) const {
    for (size_t i = 0; i < blendShapes_.size(); ++i)
        if (blendShapes_[i].name == name) return static_cast<int>(i);
    return -1;
}

void Mesh::ClearBlendShapes() {
    blendShapes_.clear();
    ++version_;
}

bool Mesh::SetBoneWeights(std::vector<BoneWeight> boneWeights) {
    if (!CheckPerVertex(boneWeights.size(), "bone weights")) return false;
    for (size_t v = 0; v < boneWeights.size(); ++v) {
        // An influence of weight 0 may carry any bone index, so bone −1 with weight 0 passes and
        // bone −1 with weight 0.5 is refused. Only the lower end of the index is tested, since the
        // bone list belongs to the renderer.
        for (size_t k = 0; k < 4; ++k) {
            float weight = boneWeights[v].weight[k];
            int bone = boneWeights[v].boneIndex[k];
            // Written as a negation so a weight that is not a number is refused too.
            if (!(weight >= 0) || (weight > 0 && bone < 0)) {
                Log::Error(Describe(*this) + ": vertex " + std::to_string(v) + " has influence " +
                           std::to_string(k) + " on bone " + std::to_string(bone) + " with weight " +
                           std::to_string(weight) + "; bone indices and weights must not be negative");
                return false;
            }
        }
    }
    boneWeights_ = std::move(boneWeights);
    ++version_;
    return true;
}

// Not compared with the bone weights, so the two can be set in either order.
void Mesh::SetBindPoses(std::vector<Matrix4x4> bindPoses) {
    bindPoses_ = std::move(bindPoses);
    ++version_;
}

void Mesh::Clear() {
    vertices_.clear();
    normals_.clear();
    uv_.clear();
    colors_.clear();
    subMeshes_.clear();
    blendShapes_.clear();
    boneWeights_.clear();
    bindPoses_.clear();
    // Raised rather than reset to 0, so whoever remembers an earlier version still notices the
    // change.
    ++version_;
}

// The registry shares ownership, keeping a mesh alive until its name is replaced, unregistered or
// cleared. Unregistering an unknown name does nothing.
void Mesh::Register(const std::string& name, std::shared_ptr<Mesh> mesh) {
    if (mesh)
        Registered()[name] = std::move(mesh);
    else
        Registered().erase(name);
}

// Returns its own share of the mesh, which stays valid if the name is unregistered later. A miss
// is not logged.
std::shared_ptr<Mesh> Mesh::Find(std::string_view name) {
    auto& meshes = Registered();
    auto it = meshes.find(name);
    return it == meshes.end() ? nullptr : it->second;
}

// Drops only the registry's shares; meshes still held elsewhere live on.
void Mesh::ClearRegistered() { Registered().clear(); }

}  // namespace engine
