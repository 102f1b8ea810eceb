/*
 * Copies a mesh into GL buffers and draws its sub-meshes from them. Upload creates the GL objects
 * on first use, fills one buffer per attribute, joins all triangles into a single index buffer and
 * records where each sub-mesh lies in it. Draw relies on those ranges and on the attribute setup
 * held by the vertex array, while IsUpToDate compares versions to tell whether another Upload is
 * due.
 */
#include "engine/render/gl/GlMesh.h"

#include "engine/render/Mesh.h"

namespace engine {

namespace {

// Indexes buffers_, whose five names are generated and deleted together, so a new slot means
// changing those counts too.
enum BufferSlot { POSITIONS, NORMALS, UVS, COLORS, INDICES };

static_assert(sizeof(Vector3) == 3 * sizeof(float) && sizeof(Vector2) == 2 * sizeof(float) &&
                  sizeof(Color) == 4 * sizeof(float),
              "mesh attributes are uploaded straight from the mesh's vectors");

/// Fills an attribute's buffer and points the slot at it, or turns the slot off (the shader then reads
/// the slot's constant value) when the mesh has none.
template <class T>
void UploadAttribute(GLuint slot, GLuint buffer, const std::vector<T>& values, GLint components) {
    if (values.empty()) {
        glDisableVertexAttribArray(slot);
        return;
    }
    // The attribute pointer below records whichever buffer is bound here, so the binding has to
    // come first.
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(values.size() * sizeof(T)), values.data(), GL_STATIC_DRAW);
    glVertexAttribPointer(slot, components, GL_FLOAT, GL_FALSE, sizeof(T), nullptr);
    glEnableVertexAttribArray(slot);
}

}  // namespace

GlMesh::~GlMesh() {
    // Create makes the vertex array and buffers together, so this one name tells whether any
    // exist; a mesh never uploaded makes no GL calls.
    if (vertexArray_) {
        glDeleteVertexArrays(1, &vertexArray_);
        glDeleteBuffers(5, buffers_);
    }
}

void GlMesh::Create() {
    glGenVertexArrays(1, &vertexArray_);
    glGenBuffers(5, buffers_);
}

// version_ starts at 0, so uploaded_ keeps a mesh whose version is also 0 from passing as
// uploaded.
bool GlMesh::IsUpToDate(const Mesh& mesh) const { return uploaded_ && version_ == mesh.GetVersion(); }

void GlMesh::Upload(const Mesh& mesh) {
    if (!vertexArray_) Create();
    glBindVertexArray(vertexArray_);
    UploadAttribute(POSITION, buffers_[POSITIONS], mesh.GetVertices(), 3);
    UploadAttribute(NORMAL, buffers_[NORMALS], mesh.GetNormals(), 3);
    UploadAttribute(UV, buffers_[UVS], mesh.GetUV(), 2);
    // Without colours the slot is off and reads the renderer's constant white.
    UploadAttribute(COLOR, buffers_[COLORS], mesh.GetColors(), 4);
    hasNormals_ = !mesh.GetNormals().empty();
    hasColors_ = !mesh.GetColors().empty();

    indices_.clear();
    subMeshes_.resize(static_cast<size_t>(mesh.GetSubMeshCount()));
    for (int i = 0; i < mesh.GetSubMeshCount(); ++i) {
        const std::vector<int>& triangles = mesh.GetTriangles(i);
        // Taken before the indices are appended: sub-meshes of 6 and 3 indices get the ranges {0,
        // 6} and {6, 3}.
        subMeshes_[static_cast<size_t>(i)] = {indices_.size(), static_cast<GLsizei>(triangles.size())};
        indices_.insert(indices_.end(), triangles.begin(), triangles.end());
    }
    // The element buffer binding is part of the vertex array, which is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_[INDICES]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_.size() * sizeof(uint32_t)), indices_.data(),
                 GL_STATIC_DRAW);
    // Released once the index buffer is attached, so later element buffer bindings elsewhere
    // cannot change this mesh.
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    version_ = mesh.GetVersion();
    uploaded_ = true;
}

int GlMesh::GetTriangleCount(int subMesh) const {
    if (subMesh < 0 || subMesh >= GetSubMeshCount()) return 0;
    return subMeshes_[static_cast<size_t>(subMesh)].indexCount / 3;
}

void GlMesh::Draw(int subMesh) const {
    if (subMesh < 0 || subMesh >= GetSubMeshCount()) return;
    const Range& range = subMeshes_[static_cast<size_t>(subMesh)];
    if (range.indexCount == 0) return;
    glBindVertexArray(vertexArray_);
    // The last argument is a byte offset into the bound index buffer: firstIndex 6 becomes 24.
    glDrawElements(GL_TRIANGLES, range.indexCount, GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(range.firstIndex * sizeof(uint32_t)));
}

}  // namespace engine
