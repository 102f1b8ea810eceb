#pragma once
// The GL side of the screen UI: one shader (vertex colour × texture), one streamed vertex buffer, and
// the textures of pictures (by resource name, loaded on first use), of pictures in memory (a font's
// atlas) and of the renderer's render textures. Draws a UiDrawList over the screen, a draw call per
// batch. Needs a current GL 3.3 core context for its whole life.

#include <epoxy/gl.h>

#include <memory>
#include <string>
#include <unordered_map>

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

    /// Builds the shader and buffers; false, with `error` set, when the driver refuses them.
    bool Init(std::string& error);
    /// Draws the list over what the screen (width × height pixels) shows, blended.
    void Draw(const UiDrawList& list, int width, int height);
    /// Draw calls of the last Draw.
    int GetDrawCalls() const { return drawCalls_; }

private:
    struct MemoryEntry {
        std::weak_ptr<const Texture2D> source;
        std::unique_ptr<GlTexture> gpu;
    };

    /// The texture to bind for a batch; 0 when there is nothing to draw it with (a render texture not
    /// made yet).
    GLuint TextureFor(const UiTexture& texture);

    GlProgram program_;
    GLint screenSize_ = -1;
    GLint sampler_ = -1;
    GLuint vertexArray_ = 0;
    GLuint buffer_ = 0;
    size_t bufferBytes_ = 0;
    GlTexture white_;
    /// Null entries: pictures that could not be loaded (drawn as a plain colour; warned once).
    std::unordered_map<std::string, std::unique_ptr<GlTexture>> pictures_;
    std::unordered_map<const Texture2D*, MemoryEntry> memory_;
    int drawCalls_ = 0;
};

}  // namespace engine
