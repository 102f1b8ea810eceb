#pragma once
// What the screen UI draws in one frame, as plain data (no GL): coloured, textured triangles in screen
// pixels, in drawing order, cut into batches that share a texture and a clip rectangle. UiRenderer
// fills it from the canvases and hands it to the GL side; tests read it without a window.

#include <memory>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Color32.h"
#include "engine/math/Vector2.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/UiRect.h"

namespace engine {

/// The picture a batch samples.
struct UiTexture {
    enum class Kind {
        /// None: a plain colour.
        Solid,
        /// A picture resource (a PNG below the content folder) by name.
        Picture,
        /// A picture in memory (a font's atlas), held while drawn.
        Memory,
        /// A render texture of the renderer, by name.
        RenderTexture,
    };
    Kind kind = Kind::Solid;
    std::string name;
    std::shared_ptr<const Texture2D> picture;

    bool operator==(const UiTexture& o) const {
        return kind == o.kind && picture == o.picture && name == o.name;
    }
};

/// One corner of a triangle: screen pixels from the bottom-left, texture coordinates (v up), colour.
struct UiVertex {
    float x = 0, y = 0;
    float u = 0, v = 0;
    Color32 color;
};

/// A run of triangles drawn with one texture and one clip rectangle.
struct UiBatch {
    UiTexture texture;
    /// Whether drawing is cut to `clip` (screen pixels).
    bool clipped = false;
    UiRect clip;
    size_t firstVertex = 0;
    size_t vertexCount = 0;
};

class UiDrawList {
public:
    /// Empties the list, keeping the vertices' room.
    void Clear();
    /// Cuts what follows to `clip` (screen pixels), or nothing when `clipped` is false.
    void SetClip(bool clipped, const UiRect& clip);
    /// A quad given by its corners in order round its edge (bottom-left, top-left, top-right,
    /// bottom-right of the picture), as two triangles. Nothing for a fully transparent colour.
    void AddQuad(const Vector2 (&corners)[4], const Vector2 (&uv)[4], Color color, const UiTexture& texture);

    const std::vector<UiVertex>& GetVertices() const { return vertices_; }
    const std::vector<UiBatch>& GetBatches() const { return batches_; }
    size_t GetQuadCount() const { return vertices_.size() / 6; }

private:
    std::vector<UiVertex> vertices_;
    std::vector<UiBatch> batches_;
    bool clipped_ = false;
    UiRect clip_;
};

}  // namespace engine
