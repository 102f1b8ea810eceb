#pragma once
// A picture in a GL texture (RGBA8, or one channel read as white with that alpha; mipmapped,
// repeating), for materials, pictures and font atlases. Needs a current GL context
// from Upload to destruction.

#include "engine/platform/Gl.h"

namespace engine {

class Texture2D;

class GlTexture {
public:
    GlTexture() = default;
    ~GlTexture();
    GlTexture(const GlTexture&) = delete;
    GlTexture& operator=(const GlTexture&) = delete;

    /// Replaces the texture's pixels with the picture's (bottom row first, as GL counts them). With
    /// `leaveOut` above 0, the texture starts that many levels down the picture's mipmap chain (at
    /// most at its 1 × 1 level): a quarter of the memory a level, for a picture never drawn larger
    /// than that level, which then samples exactly as the whole chain would.
    void Upload(const Texture2D& picture, int leaveOut = 0);
    GLuint Id() const { return id_; }

private:
    GLuint id_ = 0;
};

}  // namespace engine
