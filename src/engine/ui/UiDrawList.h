#pragma once
// What the screen UI draws in one frame, as plain data (no GL): coloured, textured triangles in screen
// pixels, in drawing order, cut into batches that share a texture, a clip rectangle and whether every
// colour in them is opaque. UiRenderer fills it from the canvases and hands it to the GL side; tests
// read it without a window.
//
// The list also finds the last quad that hides the whole screen (FindScreenCover): nothing before it
// can show, so the GL side starts drawing there, and the renderer leaves out the cameras that draw to
// the screen under it (see UiRenderer). Failing that, it finds the last translucent plain quad over
// the whole screen (FindScreenDim, a screen's dim): its colour can be mixed into what is drawn under it
// as that is drawn (the cameras' picture and the UI before it), which saves blending every pixel of the
// screen once more.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Color32.h"
#include "engine/math/UiRect.h"
#include "engine/math/Vector2.h"
#include "engine/render/Texture2D.h"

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
    /// Every colour in the batch has alpha 1, so over a picture without translucent pixels (or none)
    /// it may be drawn without blending. Batches of plain colours and pictures are cut where this
    /// changes; a font's atlas or a render texture always blends, so their batches are not.
    bool opaque = false;
    size_t firstVertex = 0;
    size_t vertexCount = 0;
};

/// Whether every pixel of the picture has alpha 1 (false for an empty one).
bool IsOpaque(const Texture2D& picture);

class UiDrawList {
public:
    /// Says whether a batch's picture has no translucent pixel (asked only of pictures, never of plain
    /// colours, and only for a quad that would otherwise cover the screen).
    using OpaqueTest = std::function<bool(const UiTexture&)>;

    /// No quad covers the screen (GetCoverVertex).
    static constexpr size_t NO_COVER = static_cast<size_t>(-1);

    /// Empties the list, keeping the vertices' room.
    void Clear();
    /// Cuts what follows to `clip` (screen pixels), or nothing when `clipped` is false.
    void SetClip(bool clipped, const UiRect& clip);
    /// A quad given by its corners in order round its edge (bottom-left, top-left, top-right,
    /// bottom-right of the picture), as two triangles. Nothing for a fully transparent colour.
    void AddQuad(const Vector2 (&corners)[4], const Vector2 (&uv)[4], Color color, const UiTexture& texture);

    /// Once the list is complete: finds the last quad that hides every pixel of a width × height
    /// screen under opaque colour (its colour's alpha 1; a plain colour, or a Picture or Memory texture
    /// `isOpaque` accepts; its corners around every pixel centre of the screen; not clipped, or clipped
    /// to a rectangle holding the screen). Returns whether there is one; kept until the next Clear.
    bool FindScreenCover(int width, int height, const OpaqueTest& isOpaque);
    /// Whether FindScreenCover found a cover.
    bool CoversScreen() const { return coverVertex_ != NO_COVER; }
    /// The first vertex of the covering quad (what comes before it cannot show), or NO_COVER.
    size_t GetCoverVertex() const { return coverVertex_; }

    /// Once the list is complete and holds no cover: finds the last quad of a translucent plain
    /// colour over every pixel of a width × height screen, not clipped or
    /// clipped to a rectangle holding the screen (a screen's dim), and puts its colour in `dim`. Returns
    /// whether there is one; kept until the next Clear.
    bool FindScreenDim(int width, int height, Color32& dim);
    /// The first vertex of the dim FindScreenDim found, or NO_COVER. Mixing the dim into everything
    /// drawn before it, the screen's 3D picture included, and leaving the quad out draws the same.
    size_t GetDimVertex() const { return dimVertex_; }

    /// The most texels of a textureWidth × textureHeight picture that one screen pixel spans along x or
    /// y in any triangle of `vertexCount` vertices from `firstVertex` (GL's scale factor; its log2 is
    /// the mipmap level sampled): at 1 or less the picture is drawn at its size or larger, and plain
    /// linear filtering gives what trilinear mipmapped filtering would. 0 for triangles of no size.
    float TexelsPerPixel(size_t firstVertex, size_t vertexCount, float textureWidth, float textureHeight) const;

    const std::vector<UiVertex>& GetVertices() const { return vertices_; }
    const std::vector<UiBatch>& GetBatches() const { return batches_; }
    size_t GetQuadCount() const { return vertices_.size() / 6; }

private:
    /// Whether the batch is drawn uncut over every pixel of the screen.
    static bool ClipHoldsScreen(const UiBatch& batch, int width, int height);
    /// Whether the quad from vertex `quad` lies around every pixel centre of the screen.
    bool QuadHoldsScreen(size_t quad, int width, int height) const;

    std::vector<UiVertex> vertices_;
    std::vector<UiBatch> batches_;
    bool clipped_ = false;
    UiRect clip_;
    size_t coverVertex_ = NO_COVER;
    size_t dimVertex_ = NO_COVER;
};

}  // namespace engine
