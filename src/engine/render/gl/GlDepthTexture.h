#pragma once
// A copy of a target's depth buffer in a GL depth texture (24-bit, nearest filtering, clamped), which
// effects can sample as a 2D texture. Filled on the GPU from whatever framebuffer is bound for reading;
// read back to the CPU only when asked. Needs a current GL context from the first Copy to destruction.

#include "engine/platform/Gl.h"

#include <vector>

namespace engine {

class GlDepthTexture {
public:
    GlDepthTexture() = default;
    ~GlDepthTexture();
    GlDepthTexture(const GlDepthTexture&) = delete;
    GlDepthTexture& operator=(const GlDepthTexture&) = delete;

    /// Copies the depth of the bound read framebuffer's `width` × `height` pixels from the bottom-left
    /// (at least 1 × 1), making the texture that size first if it is not.
    void Copy(int width, int height);
    /// The depth-buffer values (0 at the near plane, 1 at the far one) as last copied, bottom row first;
    /// empty before the first Copy.
    std::vector<float> Read() const;
    int Width() const { return width_; }
    int Height() const { return height_; }
    GLuint Id() const { return id_; }

private:
    GLuint id_ = 0;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace engine
