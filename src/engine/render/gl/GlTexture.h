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

    /// Replaces the texture's pixels with the picture's (bottom row first, as GL counts them).
    void Upload(const Texture2D& picture);
    GLuint Id() const { return id_; }

private:
    GLuint id_ = 0;
};

}  // namespace engine
