#pragma once
// A Mesh's vertices and sub-mesh triangles in GL buffers (one vertex array, one index buffer holding
// every sub-mesh). Re-uploaded by the renderer when the mesh's version moves. Needs a current GL
// context from the first Upload to destruction.

#include "engine/platform/Gl.h"

#include <cstdint>
#include <vector>

namespace engine {

class Mesh;

class GlMesh {
public:
    /// Vertex attribute slots, as the lit shader declares them.
    static constexpr GLuint POSITION = 0;
    static constexpr GLuint NORMAL = 1;
    static constexpr GLuint UV = 2;
    static constexpr GLuint COLOR = 3;

    GlMesh() = default;
    ~GlMesh();
    GlMesh(const GlMesh&) = delete;
    GlMesh& operator=(const GlMesh&) = delete;

    /// Copies the mesh's current vertices, attributes and triangles to the GPU; remembers its version.
    void Upload(const Mesh& mesh);
    /// The mesh version last uploaded; none yet before the first Upload.
    bool IsUpToDate(const Mesh& mesh) const;

    bool HasNormals() const { return hasNormals_; }
    bool HasColors() const { return hasColors_; }
    int GetSubMeshCount() const { return static_cast<int>(subMeshes_.size()); }
    /// Triangles in a sub-mesh (0 for one that does not exist).
    int GetTriangleCount(int subMesh) const;
    /// Draws one sub-mesh with whatever program and state are bound; nothing for an empty one.
    void Draw(int subMesh) const;

private:
    struct Range {
        size_t firstIndex = 0;
        GLsizei indexCount = 0;
    };

    void Create();

    GLuint vertexArray_ = 0;
    GLuint buffers_[5] = {};  // positions, normals, uv, colours, indices
    std::vector<Range> subMeshes_;
    std::vector<uint32_t> indices_;  // staging, kept to avoid reallocating on every re-upload
    uint64_t version_ = 0;
    bool uploaded_ = false;
    bool hasNormals_ = false;
    bool hasColors_ = false;
};

}  // namespace engine
