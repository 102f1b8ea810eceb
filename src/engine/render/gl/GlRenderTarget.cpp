/*
 * Builds an off-screen framebuffer from a colour texture and a depth renderbuffer, and frees all
 * three together. Create first releases what it held, so ids taken before a resize are stale
 * afterwards, and a failed Create leaves the object empty at 0 × 0.
 */
#include "engine/render/gl/GlRenderTarget.h"

#include <algorithm>

namespace engine {

GlRenderTarget::~GlRenderTarget() { Release(); }

void GlRenderTarget::Release() {
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    if (colorTexture_) glDeleteTextures(1, &colorTexture_);
    if (depthBuffer_) glDeleteRenderbuffers(1, &depthBuffer_);
    // Zeroed ids make a second Release harmless, as when the destructor follows a failed Create.
    framebuffer_ = colorTexture_ = depthBuffer_ = 0;
    width_ = height_ = 0;
}

bool GlRenderTarget::Create(int width, int height, std::string& error) {
    Release();
    // GlRenderer::GetRenderTarget clamps the same way before comparing sizes; otherwise a width of
    // 0 would never match the stored 1.
    width = std::max(width, 1);
    height = std::max(height, 1);

    glGenTextures(1, &colorTexture_);
    glBindTexture(GL_TEXTURE_2D, colorTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Only level 0 exists, so GL's default mipmapped filter would leave the texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    glGenRenderbuffers(1, &depthBuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);

    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // The default framebuffer ends up bound even on success, so callers must bind their target
    // afterwards.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        error = "the driver refuses a " + std::to_string(width) + "x" + std::to_string(height) +
                " render texture (framebuffer status " + std::to_string(status) + ")";
        Release();
        return false;
    }
    width_ = width;
    height_ = height;
    return true;
}

}  // namespace engine
