#pragma once
// The one place the renderer's shading language is chosen: GLSL 3.30 core on the desktop, GLSL ES
// 3.00 on WebGL 2. Shader sources begin after the version line; GlProgram puts the prologue first.
// Also what the two dialects' textures can do beyond what both share.

namespace engine {

/// The #version line the context takes, without a newline (ImGui's renderer is given it too).
const char* GlShaderVersion();

/// What every shader stage starts with: the version line and, for ES, the default precisions.
const char* GlShaderPrologue();

/// Whether a texture can remap its channels as it is sampled (GL 3.3's swizzle; WebGL 2 has none), so
/// an alpha-only picture can be kept as one channel and read as white with that alpha.
bool GlTextureSwizzle();

}  // namespace engine
