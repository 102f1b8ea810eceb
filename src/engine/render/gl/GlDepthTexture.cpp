/*
 * Keeps one depth texture and remakes its storage when the requested size changes, so repeated
 * copies at one size reuse it. Copy and Read both bind it to GL_TEXTURE_2D on the active unit,
 * replacing what was bound there.
 */
#include "engine/render/gl/GlDepthTexture.h"

#include <algorithm>

#include "engine/platform/GlDepth.h"

namespace engine {

GlDepthTexture::~GlDepthTexture() {
    if (id_) glDeleteTextures(1, &id_);
}

void GlDepthTexture::Copy(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (!id_) glGenTextures(1, &id_);
    glBindTexture(GL_TEXTURE_2D, id_);
    // The stored size starts at 0 × 0 and a request is at least 1 × 1, so the first Copy
    // allocates.
    if (width != width_ || height != height_) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width, height, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        // GL's default minifying filter expects mipmaps, and this texture has only level 0.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        width_ = width;
        height_ = height;
    }
    CopyFramebufferDepth(width, height);
}

std::vector<float> GlDepthTexture::Read() const {
    if (!id_) return {};
    std::vector<float> depths(static_cast<size_t>(width_) * static_cast<size_t>(height_));
    glBindTexture(GL_TEXTURE_2D, id_);
    if (!ReadBoundDepthTexture(depths.data())) return {};
    return depths;
}

}  // namespace engine
