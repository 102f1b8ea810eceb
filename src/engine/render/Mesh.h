#pragma once
// Geometry built at run time or loaded: vertex positions with optional normals, texture coordinates and
// colours, and one or more sub-meshes, each a list of triangles indexing the vertices (one material per
// sub-mesh). Plain data: a renderer uploads it and a collider cooks it, both rebuilding when
// GetVersion() has moved on since they last looked.
//
// Winding: the front of a triangle (a, b, c) faces (b − a) × (c − a), with the cross product of
// Vector3 (y up, +z forward).
//
// Components hold meshes as std::shared_ptr<Mesh>: several objects may draw one mesh, and a mesh lives
// as long as someone holds it.
//
// A mesh for a SkinnedMeshRenderer also carries blend shapes (named per-vertex offsets that the renderer
// adds in proportion to its weights) and a skin: per-vertex bone weights and, per bone, the bind pose
// (the matrix from mesh space into that bone's space when the mesh was bound to its skeleton).
// Meshes built in code can be registered under a name so content can refer to them.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/render/Bounds.h"

namespace engine {

/// Up to four bones moving one vertex. Influences with weight 0 are unused; the renderer divides by
/// the sum of the weights, so they need not add up to 1.
struct BoneWeight {
    /// Indices into the renderer's bone list (and the mesh's bind poses).
    std::array<int, 4> boneIndex{0, 0, 0, 0};
    std::array<float, 4> weight{0, 0, 0, 0};

    bool operator==(const BoneWeight&) const = default;
};

/// Named offsets of every vertex; at weight 100 a shape adds its whole delta (see SkinnedMeshRenderer).
struct BlendShape {
    std::string name;
    /// One position offset per vertex.
    std::vector<Vector3> deltaVertices;
    /// One normal offset per vertex, or empty when the shape leaves normals alone.
    std::vector<Vector3> deltaNormals;
};

class Mesh {
public:
    /// Shown in log lines and the developer overlay.
    std::string name;

    const std::vector<Vector3>& GetVertices() const { return vertices_; }
    /// Replaces the positions. Set them before the triangles that index them.
    void SetVertices(std::vector<Vector3> vertices);
    /// One per vertex, or empty (the renderer then lights the mesh flat).
    const std::vector<Vector3>& GetNormals() const { return normals_; }
    /// False (with an error line, nothing changed) unless empty or one per vertex.
    bool SetNormals(std::vector<Vector3> normals);
    /// Texture coordinates, one per vertex, or empty.
    const std::vector<Vector2>& GetUV() const { return uv_; }
    /// False (with an error line, nothing changed) unless empty or one per vertex.
    bool SetUV(std::vector<Vector2> uv);
    /// Vertex colours, one per vertex, or empty (the renderer then draws every vertex white, i.e. in the
    /// material's colour alone).
    const std::vector<Color>& GetColors() const { return colors_; }
    /// False (with an error line, nothing changed) unless empty or one per vertex.
    bool SetColors(std::vector<Color> colors);

    int GetSubMeshCount() const { return static_cast<int>(subMeshes_.size()); }
    /// Grows with empty sub-meshes or drops the last ones; a count below 0 counts as 0.
    void SetSubMeshCount(int count);
    /// The index list of a sub-mesh, three per triangle; empty (with an error line) for a sub-mesh that
    /// does not exist.
    const std::vector<int>& GetTriangles(int subMesh) const;
    /// Replaces a sub-mesh's index list. False (with an error line, nothing changed) when the sub-mesh
    /// does not exist, the count is not a multiple of 3 or an index is outside the vertices.
    bool SetTriangles(std::vector<int> triangles, int subMesh);

    /// Replaces the whole mesh with coloured triangles in one sub-mesh (no normals, texture coordinates,
    /// blend shapes or skin) by copying into the room it already has, and refits the bounds: geometry
    /// rebuilt every frame (particles) allocates nothing once the mesh has grown to its largest. False
    /// (with an error line, nothing changed) when the colours are not one per vertex or an index is
    /// outside the vertices.
    bool AssignColoredTriangles(std::span<const Vector3> vertices, std::span<const Color> colors,
                                std::span<const int> triangles);

    /// The box around every vertex as of the last RecalculateBounds (zero before the first). The
    /// renderer skips a mesh whose box is outside the view, so code that moves vertices refits it.
    const Bounds& GetBounds() const { return bounds_; }
    /// Fits the bounds to the current vertices (a zero box at the origin when there are none).
    void RecalculateBounds();

    // --- Blend shapes ---------------------------------------------------------------------------
    int GetBlendShapeCount() const { return static_cast<int>(blendShapes_.size()); }
    /// Appends a shape with one position delta per current vertex, and optionally one normal delta per
    /// vertex; its index is the count before the call. False (with an error line, nothing changed)
    /// when a count does not match the vertices or the name is already taken.
    bool AddBlendShape(std::string name, std::vector<Vector3> deltaVertices, std::vector<Vector3> deltaNormals = {});
    /// The shape at `index`; nullptr (with an error line) when there is none.
    const BlendShape* GetBlendShape(int index) const;
    /// The name of shape `index`; empty (with an error line) when there is none.
    const std::string& GetBlendShapeName(int index) const;
    /// The index of the shape called `name`, or −1.
    int GetBlendShapeIndex(std::string_view name) const;
    void ClearBlendShapes();

    // --- Skin ----------------------------------------------------------------------------------
    /// One per vertex, or empty (the mesh is not skinned).
    const std::vector<BoneWeight>& GetBoneWeights() const { return boneWeights_; }
    /// False (with an error line, nothing changed) unless empty or one per vertex, and every used
    /// influence has a bone index of 0 or more and a weight of 0 or more.
    bool SetBoneWeights(std::vector<BoneWeight> boneWeights);
    /// Per bone, mesh space → that bone's local space at bind time: bone.GetWorldToLocalMatrix() ×
    /// the renderer's local-to-world matrix, as SkinnedMeshRenderer::CalculateBindPoses gives them.
    const std::vector<Matrix4x4>& GetBindPoses() const { return bindPoses_; }
    void SetBindPoses(std::vector<Matrix4x4> bindPoses);

    /// Grows with every change of vertices, normals, texture coordinates, colours, sub-meshes, blend
    /// shapes, bone weights or bind poses.
    uint64_t GetVersion() const { return version_; }
    /// Removes every vertex, attribute, sub-mesh, blend shape, bone weight and bind pose (the name stays).
    void Clear();

    // --- Named meshes --------------------------------------------------------------------------
    /// Makes a mesh built in code findable under `name` (replacing one registered before), so content
    /// can name it (SkinnedMeshRenderer's meshName). A null mesh unregisters the name.
    static void Register(const std::string& name, std::shared_ptr<Mesh> mesh);
    /// The mesh registered under `name`, or nullptr.
    static std::shared_ptr<Mesh> Find(std::string_view name);
    /// Forgets every registered mesh (tests; a second run in one process).
    static void ClearRegistered();

private:
    bool CheckPerVertex(size_t count, const char* what) const;

    std::vector<Vector3> vertices_;
    std::vector<Vector3> normals_;
    std::vector<Vector2> uv_;
    std::vector<Color> colors_;
    std::vector<std::vector<int>> subMeshes_;
    std::vector<BlendShape> blendShapes_;
    std::vector<BoneWeight> boneWeights_;
    std::vector<Matrix4x4> bindPoses_;
    Bounds bounds_;
    uint64_t version_ = 0;
};

}  // namespace engine
