#pragma once
// The one place the renderer's shading language is chosen: GLSL 3.30 core on the desktop, GLSL ES
// 3.00 on WebGL 2. Shader sources begin after the version line; GlProgram puts the prologue first.

namespace engine {

/// The #version line the context takes, without a newline (ImGui's renderer is given it too).
const char* GlShaderVersion();

/// What every shader stage starts with: the version line and, for ES, the default precisions.
const char* GlShaderPrologue();

}  // namespace engine
