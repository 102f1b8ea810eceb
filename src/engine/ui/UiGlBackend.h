#pragma once
// The GL side of the screen UI: two shaders (vertex colour alone for plain colours, vertex colour ×
// texture for pictures), one streamed vertex buffer, two samplers, and the textures of pictures (by
// resource name, loaded on first use), of pictures in memory (a font's atlas) and of the renderer's
// render textures. Draws a UiDrawList over the screen, a draw call per batch (or per run of its quads
// drawn alike, see below), from the list's screen cover on (what lies under it cannot show).
//
// Software GL pays for every pixel's work, so each quad gets the least that draws it the same:
//  - plain colours never sample a texture;
//  - a quad that draws its picture at its size or larger (UiDrawList::TexelsPerPixel ≤ 1) samples it
//    linearly from its full-size level, which is what trilinear filtering would read there; a smaller
//    one keeps trilinear mipmapped sampling, so it does not shimmer (a batch is cut into draw calls
//    where this changes: a sliced picture's shrunk corners and stretched middle differ);
//  - a quad that samples only opaque white texels of a picture (the stretched middle of a sliced
//    image, whose sprites are white shapes tinted by their colour) is drawn as its plain colour, which
//    is what colour × white gives;
//  - opaque colours, plain or over a picture without translucent pixels, are drawn without blending
//    (blending an alpha-1 colour gives the colour itself).
// Needs a current GL 3.3 core context for its whole life.

#include "engine/platform/Gl.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/gl/GlProgram.h"
#include "engine/render/gl/GlTexture.h"
#include "engine/ui/UiDrawList.h"

namespace engine {

class UiGlBackend {
public:
    UiGlBackend() = default;
    ~UiGlBackend();
    UiGlBackend(const UiGlBackend&) = delete;
    UiGlBackend& operator=(const UiGlBackend&) = delete;

    /// Builds the shaders, samplers and buffers; false, with `error` set, when the driver refuses them.
    bool Init(std::string& error);
    /// Draws the list over what the screen (width × height pixels) shows.
    void Draw(const UiDrawList& list, int width, int height);
    /// Draw calls of the last Draw.
    int GetDrawCalls() const { return drawCalls_; }

private:
    /// A texture as a batch draws it.
    struct Sampled {
        /// 0: nothing to draw with (a render texture not made yet).
        GLuint id = 0;
        /// No picture after all (one that failed to load): drawn as the plain colour.
        bool plain = false;
        /// No pixel of it is translucent.
        bool opaque = false;
        /// It has mipmaps, and its size in pixels, for choosing the filter.
        bool mipmapped = false;
        int width = 0, height = 0;
        /// The picture's WhiteAreas, or nullptr when it keeps none.
        const std::vector<uint32_t>* whiteAreas = nullptr;
    };
    struct Picture {
        std::unique_ptr<GlTexture> gpu;
        /// The whole picture's size, whatever its texture leaves out.
        int width = 0, height = 0;
        /// Levels at the top of its mipmap chain its texture leaves out (see LevelsToLeaveOut); only
        /// the first load of a picture leaves any out.
        int leftOut = 0;
        bool opaque = false;
        /// For a UI-sized picture resource: (width + 1) × (height + 1) counts of the texels that are
        /// not opaque white below and left of each corner, so any rectangle's count is four look-ups.
        std::vector<uint32_t> whiteAreas;
    };
    struct MemoryEntry {
        std::weak_ptr<const Texture2D> source;
        Picture picture;
    };

    /// The texture for the batch's vertices [first, end) (a picture resource is loaded on first use).
    Sampled TextureFor(const UiTexture& texture, const UiDrawList& list, size_t first, size_t end);
    /// How many levels of a width × height picture's mipmap chain the vertices [first, end) never
    /// read: those drawn at 2^n texels to a pixel or more, in every direction, sample levels n and
    /// below alone.
    static int LevelsToLeaveOut(const UiDrawList& list, size_t first, size_t end, int width, int height);
    static Sampled SampledOf(const Picture& picture);
    /// `whiteAreas`: whether to keep the picture's WhiteAreas (pictures that may be sliced).
    /// `leaveOut`: levels at the top of its mipmap chain to leave out of its texture.
    static Picture Upload(const Texture2D& picture, bool whiteAreas, int leaveOut = 0);
    /// Whether every texel the quad from `firstVertex` can sample (linearly, at its full size) is
    /// opaque white.
    static bool SamplesOnlyWhite(const UiDrawList& list, size_t firstVertex, const Sampled& texture);

    GlProgram textured_;
    GlProgram plain_;
    GLint texturedScreenSize_ = -1;
    GLint plainScreenSize_ = -1;
    GLint texturedTint_ = -1;
    GLint plainTint_ = -1;
    GLint sampler_ = -1;
    GLuint vertexArray_ = 0;
    GLuint buffer_ = 0;
    size_t bufferBytes_ = 0;
    /// Both clamp to the edges: pictures are stretched to rectangles, never tiled.
    GLuint linearSampler_ = 0;
    GLuint trilinearSampler_ = 0;
    /// Null pictures: ones that could not be loaded (drawn as a plain colour; warned once).
    std::unordered_map<std::string, Picture> pictures_;
    std::unordered_map<const Texture2D*, MemoryEntry> memory_;
    int drawCalls_ = 0;
};

}  // namespace engine
