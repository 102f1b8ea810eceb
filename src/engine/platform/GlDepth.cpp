#include "engine/platform/GlDepth.h"

namespace engine {

#ifdef __EMSCRIPTEN__
bool CopyFramebufferDepth(int, int) { return false; }
bool ReadBoundDepthTexture(float*) { return false; }
#else
bool CopyFramebufferDepth(int width, int height) {
    // A copy rather than a blit: a blit wants the source's depth format to match exactly, and the
    // window's depth buffer may carry stencil bits that a render texture's does not.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);
    return true;
}

bool ReadBoundDepthTexture(float* out) {
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, out);
    return true;
}
#endif

}  // namespace engine
