#pragma once
// Geometry built at run time or loaded: vertex positions with optional normals and texture coordinates,
// and one or more sub-meshes, each a list of triangles indexing the vertices (one material per
// sub-mesh). Plain data: a renderer uploads it and a collider cooks it, both rebuilding when
// GetVersion() has moved on since they last looked.
//
// Winding: the front of a triangle (a, b, c) faces (b − a) × (c − a), with the cross product of
// Vector3 (y up, +z forward).
//
// Components hold meshes as std::shared_ptr<Mesh>: several objects may draw one mesh, and a mesh lives
// as long as someone holds it.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/render/Bounds.h"

namespace engine {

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

    int GetSubMeshCount() const { return static_cast<int>(subMeshes_.size()); }
    /// Grows with empty sub-meshes or drops the last ones; a count below 0 counts as 0.
    void SetSubMeshCount(int count);
    /// The index list of a sub-mesh, three per triangle; empty (with an error line) for a sub-mesh that
    /// does not exist.
    const std::vector<int>& GetTriangles(int subMesh) const;
    /// Replaces a sub-mesh's index list. False (with an error line, nothing changed) when the sub-mesh
    /// does not exist, the count is not a multiple of 3 or an index is outside the vertices.
    bool SetTriangles(std::vector<int> triangles, int subMesh);

    /// The box around every vertex as of the last RecalculateBounds (zero before the first).
    const Bounds& GetBounds() const { return bounds_; }
    /// Fits the bounds to the current vertices (a zero box at the origin when there are none).
    void RecalculateBounds();

    /// Grows with every change of vertices, normals, texture coordinates or sub-meshes.
    uint64_t GetVersion() const { return version_; }
    /// Removes every vertex, attribute and sub-mesh (the name stays).
    void Clear();

private:
    bool CheckPerVertex(size_t count, const char* what) const;

    std::vector<Vector3> vertices_;
    std::vector<Vector3> normals_;
    std::vector<Vector2> uv_;
    std::vector<std::vector<int>> subMeshes_;
    Bounds bounds_;
    uint64_t version_ = 0;
};

}  // namespace engine
