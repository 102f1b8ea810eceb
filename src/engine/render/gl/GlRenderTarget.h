#pragma once
// A render texture: a framebuffer with an RGBA8 colour texture (which materials can sample) and a depth
// buffer. Needs a current GL context from Create to destruction.

#include "engine/platform/Gl.h"

#include <string>

namespace engine {

class Texture2D;

class GlRenderTarget {
public:
    GlRenderTarget() = default;
    ~GlRenderTarget();
    GlRenderTarget(const GlRenderTarget&) = delete;
    GlRenderTarget& operator=(const GlRenderTarget&) = delete;

    /// (Re)makes the buffers at this size (at least 1 × 1); false, with `error` set, when the driver
    /// refuses the framebuffer.
    bool Create(int width, int height, std::string& error);
    int Width() const { return width_; }
    int Height() const { return height_; }
    GLuint Framebuffer() const { return framebuffer_; }
    GLuint ColorTexture() const { return colorTexture_; }

private:
    void Release();

    GLuint framebuffer_ = 0;
    GLuint colorTexture_ = 0;
    GLuint depthBuffer_ = 0;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace engine
