#include "engine/render/gl/GlDialect.h"

namespace engine {

#ifdef __EMSCRIPTEN__
const char* GlShaderVersion() { return "#version 300 es"; }
// ES has no default float precision in the fragment stage; high precision in both stages keeps the
// uniforms they share the same type, and the depth and fog maths as exact as the desktop's.
const char* GlShaderPrologue() { return "#version 300 es\nprecision highp float;\nprecision highp int;\n"; }
bool GlTextureSwizzle() { return false; }
#else
const char* GlShaderVersion() { return "#version 330 core"; }
const char* GlShaderPrologue() { return "#version 330 core\n"; }
bool GlTextureSwizzle() { return true; }
#endif

}  // namespace engine
