#pragma once
// The depth copies a camera may ask for (Camera::depthTexture, read by Renderer::ReadDepthTexture).
// Desktop GL copies the bound framebuffer's depth into a texture and reads it back; WebGL 2 can do
// neither (ES 3.0 copies and reads colour only), so in the browser the copy is skipped and reads
// come back empty.

#include "engine/platform/Gl.h"

namespace engine {

/// Copies the bound framebuffer's depth (width × height from the bottom-left) into the texture bound
/// to GL_TEXTURE_2D; false where the GL cannot.
bool CopyFramebufferDepth(int width, int height);

/// Reads the depth texture bound to GL_TEXTURE_2D into `out` (width × height values in [0, 1]);
/// false where the GL cannot.
bool ReadBoundDepthTexture(float* out);

}  // namespace engine
