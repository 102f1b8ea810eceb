#include "engine/render/gl/GlRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/content/Resources.h"
#include "engine/log/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Png.h"

namespace engine {

namespace {

// The one lit shader: a directional light over an ambient term, vertex colour × material colour ×
// texture, then fog by depth in front of the camera; unlit materials skip the light but not the fog.
// Compiled in variants (see BuildLitVariant) so that each pixel pays only for what its material uses;
// llvmpipe runs the fragment stage on the CPU, where a texture fetch, a per-pixel normal or even one
// more interpolated value is a measurable share of the frame. Meshes with normals are lit per vertex;
// meshes without are lit per face, from the screen-space slope of their surface. Where nothing is left
// to do per pixel (no texture, no per-face light), the material colour and the fog are applied per
// vertex too and the fragment stage only writes the interpolated colour: the fog's visibility and the
// lit colour then interpolate as their product rather than each on its own, which differs only where
// both change across one triangle, by far less than one step of an 8-bit channel at this game's scale.
constexpr const char* LIT_VERTEX = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
uniform vec3 uCameraPosition;
uniform vec3 uCameraForward;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec4 uFogParams;  // start, end, density, 1 / (end - start)
#define PER_VERTEX (!HAS_TEXTURE && (HAS_NORMALS || UNLIT))
#if PER_VERTEX
uniform vec4 uColor;
uniform vec4 uFogColor;
#endif
// Vertex colour with the light already applied (per-face lighting multiplies in later); per vertex,
// the finished colour.
out vec4 vShade;
#if !HAS_NORMALS && !UNLIT
out vec3 vFromCamera;
#endif
#if FOG_MODE != 0 && !PER_VERTEX
// How much of the surface shows through the fog (1: all of it).
out float vVisibility;
#endif
#if HAS_TEXTURE
out vec2 vUV;
#endif
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vShade = aColor;
#if !HAS_NORMALS && !UNLIT
    vFromCamera = world.xyz - uCameraPosition;
#endif
#if FOG_MODE != 0
    // Depth along the view, not the distance. Fog is worked out per vertex: on a software
    // rasteriser the fragment stage is most of the frame, and the vertices are few and close together.
    float d = dot(world.xyz - uCameraPosition, uCameraForward);
#if FOG_MODE == 1
    float visibility = clamp((uFogParams.y - d) * uFogParams.w, 0.0, 1.0);
#elif FOG_MODE == 2
    float visibility = exp(-uFogParams.z * d);
#else
    float visibility = exp(-(uFogParams.z * d) * (uFogParams.z * d));
#endif
#if !PER_VERTEX
    vVisibility = visibility;
#endif
#endif
#if HAS_TEXTURE
    vUV = aUV;
#endif
#if HAS_NORMALS && !UNLIT
    vec3 n = normalize(uNormalMatrix * aNormal);
    vShade.rgb *= uAmbient + uLightColor * max(dot(n, uLightDirection), 0.0);
#endif
#if PER_VERTEX
    vShade *= uColor;
#if FOG_MODE != 0
    vShade.rgb = mix(uFogColor.rgb, vShade.rgb, clamp(visibility, 0.0, 1.0));
#endif
#endif
    gl_Position = uViewProjection * world;
}
)";

constexpr const char* LIT_FRAGMENT = R"(
#define PER_VERTEX (!HAS_TEXTURE && (HAS_NORMALS || UNLIT))
in vec4 vShade;
out vec4 fragColor;
// A screen's dim (rgb × uTint.a + uTint.rgb, see GlRenderer::SetScreenDim), mixed in per pixel and after
// clamping, as blending it over the stored colour would: a lit colour can be brighter than white, and
// per vertex the clamp would come before the interpolation instead of after it.
uniform vec4 uTint;
#if PER_VERTEX
void main() { fragColor = vec4(clamp(vShade.rgb, 0.0, 1.0) * uTint.a + uTint.rgb, vShade.a); }
#else
#if FOG_MODE != 0
in float vVisibility;
#endif
#if HAS_TEXTURE
in vec2 vUV;
uniform sampler2D uTexture;
#endif
#if !HAS_NORMALS && !UNLIT
in vec3 vFromCamera;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
#endif
uniform vec4 uColor;
uniform vec4 uFogColor;
void main() {
    vec4 albedo = uColor * vShade;
#if HAS_TEXTURE
    albedo *= texture(uTexture, vUV);
#endif
    vec3 rgb = albedo.rgb;
#if !HAS_NORMALS && !UNLIT
    // The slopes span the face; in the engine's left-handed world, dy × dx faces the eye.
    vec3 n = normalize(cross(dFdy(vFromCamera), dFdx(vFromCamera)));
    rgb *= uAmbient + uLightColor * max(dot(n, uLightDirection), 0.0);
#endif
#if FOG_MODE != 0
    rgb = mix(uFogColor.rgb, rgb, clamp(vVisibility, 0.0, 1.0));
#endif
    fragColor = vec4(clamp(rgb, 0.0, 1.0) * uTint.a + uTint.rgb, albedo.a);
}
#endif
)";

// The sky as a grid of screen-filling strips (SkyGrid) whose corners look up the sky along their view
// ray; the colours in between are interpolated, so each pixel costs no more than a flat fill.
constexpr const char* SKY_VERTEX = R"(
uniform mat4 uInverseViewProjection;
uniform vec3 uCameraPosition;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec4 uTint;
out vec3 vColor;
void main() {
    // Six vertices per cell, two triangles; which corner of the cell this vertex is.
    int cell = gl_VertexID / 6;
    int corner = gl_VertexID % 6;
    const ivec2 CORNERS[6] = ivec2[6](ivec2(0, 0), ivec2(1, 0), ivec2(1, 1), ivec2(0, 0), ivec2(1, 1), ivec2(0, 1));
    ivec2 grid = ivec2(cell % COLUMNS, cell / COLUMNS) + CORNERS[corner];
    vec2 ndc = vec2(grid) / vec2(COLUMNS, ROWS) * 2.0 - 1.0;
    vec4 far = uInverseViewProjection * vec4(ndc, 1.0, 1.0);
    vec3 direction = normalize(far.xyz / far.w - uCameraPosition);
    float h = direction.y;
    vColor = h >= 0.0 ? mix(uHorizon, uZenith, smoothstep(0.0, ZENITH_HEIGHT, h))
                      : mix(uHorizon, uGround, smoothstep(0.0, GROUND_DEPTH, -h));
    // The screen's dim, as in the lit shader; the sky's colours lie within 0–1, so it may be mixed per vertex.
    vColor = clamp(vColor, 0.0, 1.0) * uTint.a + uTint.rgb;
    // On the far plane: drawn after the opaque geometry, it only fills what nothing covers.
    gl_Position = vec4(ndc, 1.0, 1.0);
}
)";

constexpr const char* SKY_FRAGMENT = R"(
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

void SetColor3(GLint location, Color c) { glUniform3f(location, c.r, c.g, c.b); }

/// The inverse-transpose of the upper 3×3, which carries normals under non-uniform scale.
void NormalMatrix(const Matrix4x4& model, float out[9]) {
    const Matrix4x4 inverse = model.Inverse();
    // Column c, row r of the transpose is column r, row c of the inverse.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) out[c * 3 + r] = inverse.m[r][c];
}

float Determinant3(const Matrix4x4& m) {
    return m.m[0][0] * (m.m[1][1] * m.m[2][2] - m.m[2][1] * m.m[1][2]) -
           m.m[1][0] * (m.m[0][1] * m.m[2][2] - m.m[2][1] * m.m[0][2]) +
           m.m[2][0] * (m.m[0][1] * m.m[1][2] - m.m[1][1] * m.m[0][2]);
}

}  // namespace

GlRenderer::~GlRenderer() {
    if (emptyVertexArray_) glDeleteVertexArrays(1, &emptyVertexArray_);
}

bool GlRenderer::Init(std::string& error) {
    // The sky is built now, so a driver that cannot run these shaders at all says so at once; the lit
    // variants wait for their first draw, as every program costs LLVM a compile on llvmpipe and a run
    // uses only a few of them (none without fog, for one).
    const std::string skyDefines = "const int COLUMNS = " + std::to_string(SkyGrid::COLUMNS) +
                                   ";\nconst int ROWS = " + std::to_string(SkyGrid::ROWS) +
                                   ";\nconst float ZENITH_HEIGHT = " + std::to_string(SkyGrid::ZENITH_HEIGHT) +
                                   ";\nconst float GROUND_DEPTH = " + std::to_string(SkyGrid::GROUND_DEPTH) + ";\n";
    if (!sky_.Build("sky", (skyDefines + SKY_VERTEX).c_str(), SKY_FRAGMENT, error)) return false;
    skyUniforms_ = {sky_.Uniform("uInverseViewProjection"), sky_.Uniform("uCameraPosition"), sky_.Uniform("uZenith"),
                    sky_.Uniform("uHorizon"), sky_.Uniform("uGround"), sky_.Uniform("uTint")};
    glGenVertexArrays(1, &emptyVertexArray_);
    white_.Upload(Texture2D(1, 1, Color32(255, 255, 255, 255)));
    return true;
}

bool GlRenderer::BuildLitVariant(int index, std::string& error) {
    LitVariant& v = lit_[index];
    const std::string defines = "#define HAS_TEXTURE " + std::to_string(index & 1) +
                                "\n#define HAS_NORMALS " + std::to_string((index >> 1) & 1) +
                                "\n#define FOG_MODE " + std::to_string((index >> 2) & 3) +
                                "\n#define UNLIT " + std::to_string((index >> 4) & 1) + "\n";
    if (!v.program.Build("lit", (defines + LIT_VERTEX).c_str(), (defines + LIT_FRAGMENT).c_str(), error)) {
        v.failed = true;
        return false;
    }
    const GlProgram& p = v.program;
    v.model = p.Uniform("uModel");
    v.viewProjection = p.Uniform("uViewProjection");
    v.normalMatrix = p.Uniform("uNormalMatrix");
    v.color = p.Uniform("uColor");
    v.texture = p.Uniform("uTexture");
    v.lightDirection = p.Uniform("uLightDirection");
    v.lightColor = p.Uniform("uLightColor");
    v.ambient = p.Uniform("uAmbient");
    v.cameraPosition = p.Uniform("uCameraPosition");
    v.cameraForward = p.Uniform("uCameraForward");
    v.fogColor = p.Uniform("uFogColor");
    v.fogParams = p.Uniform("uFogParams");
    v.tint = p.Uniform("uTint");
    v.passSerial = 0;
    return true;
}

void GlRenderer::BeginFrame() {
    drawCalls_ = 0;
    triangles_ = 0;
    // Meshes without colours read this constant from the colour slot; it is context state, not the
    // vertex array's, so it is set again each frame in case anything else drew in between.
    glVertexAttrib4f(GlMesh::COLOR, 1, 1, 1, 1);
}

void GlRenderer::EndFrame() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.source.expired())
            it = meshes_.erase(it);
        else
            ++it;
    }
    std::erase_if(pictures_, [](const auto& item) { return item.second.source.expired(); });
}

void GlRenderer::BindTarget(const GlRenderTarget* target, int width, int height) {
    if (target) {
        width = target->Width();
        height = target->Height();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target ? target->Framebuffer() : 0);
    glViewport(0, 0, width, height);
    boundWidth_ = width;
    boundHeight_ = height;
    tint_ = target ? Color(0, 0, 0, 1) : screenTint_;
}

Color GlRenderer::TintOfDim(Color32 dim) {
    // Blending the dim over c gives c × (1 − a) + dim × a: one multiply-add in the shaders.
    const Color d = Color::FromColor32(dim);
    return {d.r * d.a, d.g * d.a, d.b * d.a, 1 - d.a};
}

void GlRenderer::SetScreenDim(Color32 dim) { screenTint_ = TintOfDim(dim); }

void GlRenderer::Clear(bool color, Color clearColor, bool depth) {
    GLbitfield mask = 0;
    if (color) {
        glClearColor(clearColor.r * tint_.a + tint_.r, clearColor.g * tint_.a + tint_.g, clearColor.b * tint_.a + tint_.b,
                     clearColor.a);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (depth) {
        glDepthMask(GL_TRUE);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (mask) glClear(mask);
}

void GlRenderer::ClearFlatSky(const GlPass& pass) {
    skyInverseViewProjection_ = (pass.projection * pass.view).Inverse();
    SkyGrid::MakePlan(skyInverseViewProjection_, pass.cameraPosition, pass.skyZenith, pass.skyGround, skyPlan_);
    if (!pass.skyFlatByClear) {
        skyPlan_.clearColor = false;
        skyPlan_.runs.assign(1, {0, SkyGrid::CELLS});
    }
    if (skyPlan_.clearColor) Clear(true, skyPlan_.color, false);
}

void GlRenderer::DrawSky(const GlPass& pass) {
    if (skyPlan_.runs.empty()) return;
    // Depth-tested against what was drawn, but never written: transparent geometry still blends over it.
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    sky_.Use();
    current_ = nullptr;
    glUniformMatrix4fv(skyUniforms_.inverseViewProjection, 1, GL_FALSE, skyInverseViewProjection_.Data());
    glUniform3f(skyUniforms_.cameraPosition, pass.cameraPosition.x, pass.cameraPosition.y, pass.cameraPosition.z);
    SetColor3(skyUniforms_.zenith, pass.skyZenith);
    SetColor3(skyUniforms_.horizon, pass.skyHorizon);
    SetColor3(skyUniforms_.ground, pass.skyGround);
    glUniform4f(skyUniforms_.tint, tint_.r, tint_.g, tint_.b, tint_.a);
    glBindVertexArray(emptyVertexArray_);
    // gl_VertexID counts from `first`, so a run's cells keep their place in the grid.
    for (const SkyGrid::Run& run : skyPlan_.runs) {
        glDrawArrays(GL_TRIANGLES, run.firstCell * 6, run.cellCount * 6);
        ++drawCalls_;
        triangles_ += run.cellCount * 2;
    }
    glEnable(GL_CULL_FACE);
}

GlRenderer::LitVariant* GlRenderer::UseLitVariant(bool textured, bool normals, bool unlit) {
    const int fog = pass_->fog ? static_cast<int>(pass_->fogMode) : 0;
    // Unlit surfaces have no use for normals: one variant serves meshes with and without.
    const int index =
        (textured ? 1 : 0) | (normals && !unlit ? 2 : 0) | (std::clamp(fog, 0, 3) << 2) | (unlit ? 16 : 0);
    LitVariant& v = lit_[index];
    if (!v.program.IsBuilt()) {
        if (v.failed) return nullptr;
        std::string error;
        if (!BuildLitVariant(index, error)) {
            Log::Error("renderer: " + error + "; what needs it is not drawn");
            return nullptr;
        }
    }
    if (current_ != &v) {
        v.program.Use();
        current_ = &v;
    }
    if (v.passSerial != passSerial_) SetPassUniforms(v);
    return &v;
}

void GlRenderer::SetPassUniforms(LitVariant& v) {
    const GlPass& pass = *pass_;
    const Matrix4x4 viewProjection = pass.projection * pass.view;
    glUniformMatrix4fv(v.viewProjection, 1, GL_FALSE, viewProjection.Data());
    glUniform3f(v.lightDirection, pass.lightDirection.x, pass.lightDirection.y, pass.lightDirection.z);
    SetColor3(v.lightColor, pass.lightColor);
    SetColor3(v.ambient, pass.ambientColor);
    glUniform3f(v.cameraPosition, pass.cameraPosition.x, pass.cameraPosition.y, pass.cameraPosition.z);
    glUniform3f(v.cameraForward, pass.cameraForward.x, pass.cameraForward.y, pass.cameraForward.z);
    glUniform4f(v.fogColor, pass.fogColor.r, pass.fogColor.g, pass.fogColor.b, pass.fogColor.a);
    const float span = pass.fogEnd - pass.fogStart;
    glUniform4f(v.fogParams, pass.fogStart, pass.fogEnd, pass.fogDensity, 1.0f / std::max(span, 1e-5f));
    glUniform1i(v.texture, 0);
    glUniform4f(v.tint, tint_.r, tint_.g, tint_.b, tint_.a);
    v.passSerial = passSerial_;
}

void GlRenderer::DrawPass(const GlPass& pass, std::span<const GlDrawItem> opaque, std::span<GlDrawItem> transparent,
                          GlDepthTexture* depthCopy) {
    pass_ = &pass;
    ++passSerial_;
    current_ = nullptr;
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Front faces wind clockwise on screen (see Mesh.h); the projection keeps the engine's handedness.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);

    // The flat part of the sky comes with the clear, before anything is drawn over it.
    if (pass.sky) ClearFlatSky(pass);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    for (const GlDrawItem& item : opaque) DrawItem(item);
    if (pass.sky) DrawSky(pass);
    if (depthCopy) depthCopy->Copy(boundWidth_, boundHeight_);

    if (!transparent.empty()) {
        // std::sort with a total order rather than std::stable_sort, which allocates a buffer every call.
        std::sort(transparent.begin(), transparent.end(), [](const GlDrawItem& a, const GlDrawItem& b) {
            return a.sortDistance != b.sortDistance ? a.sortDistance > b.sortDistance : a.order < b.order;
        });
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        for (const GlDrawItem& item : transparent) DrawItem(item);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    pass_ = nullptr;
}

void GlRenderer::DrawItem(const GlDrawItem& item) {
    GlMesh* mesh = MeshFor(item.mesh);
    const int triangles = mesh->GetTriangleCount(item.subMesh);
    if (triangles == 0) return;
    const Material& material = *item.material;
    const bool textured = item.texture || !material.texture.empty();
    LitVariant* v = UseLitVariant(textured, mesh->HasNormals(), material.unlit);
    if (!v) return;

    glUniformMatrix4fv(v->model, 1, GL_FALSE, item.localToWorld.Data());
    if (mesh->HasNormals() && !material.unlit) {
        float normal[9];
        NormalMatrix(item.localToWorld, normal);
        glUniformMatrix3fv(v->normalMatrix, 1, GL_FALSE, normal);
    }
    glUniform4f(v->color, material.color.r, material.color.g, material.color.b, material.color.a);
    if (item.texture)
        glBindTexture(GL_TEXTURE_2D, TextureFor(item.texture));
    else if (textured)
        glBindTexture(GL_TEXTURE_2D, TextureFor(material.texture));
    // A mirroring scale turns the winding over.
    glFrontFace(Determinant3(item.localToWorld) < 0 ? GL_CCW : GL_CW);
    mesh->Draw(item.subMesh);
    ++drawCalls_;
    triangles_ += triangles;
}

GlMesh* GlRenderer::MeshFor(const std::shared_ptr<const Mesh>& mesh) {
    MeshEntry& entry = meshes_[mesh.get()];
    // A freed mesh's address can come back for a new one: the expired handle tells them apart.
    if (!entry.gpu || entry.source.expired()) {
        entry.source = mesh;
        entry.gpu = std::make_unique<GlMesh>();
    }
    if (!entry.gpu->IsUpToDate(*mesh)) entry.gpu->Upload(*mesh);
    return entry.gpu.get();
}

GLuint GlRenderer::TextureFor(const std::string& name) {
    if (GlRenderTarget* target = FindRenderTarget(name)) return target->ColorTexture();
    auto found = textures_.find(name);
    if (found == textures_.end()) {
        TextureEntry entry;
        std::string why;
        std::filesystem::path path;
        if (!Resources::Locate(name, ".png", path, why)) {
            Log::Warning("material texture '" + name + "': " + why + "; drawing it white");
        } else if (std::optional<Texture2D> picture = Png::Read(path, &why)) {
            entry.gpu = std::make_unique<GlTexture>();
            entry.gpu->Upload(*picture);
        } else {
            Log::Warning("material texture '" + name + "' (" + path.string() + "): " + why + "; drawing it white");
        }
        found = textures_.emplace(name, std::move(entry)).first;
    }
    return found->second.gpu ? found->second.gpu->Id() : white_.Id();
}

GLuint GlRenderer::TextureFor(const std::shared_ptr<const Texture2D>& picture) {
    PictureEntry& entry = pictures_[picture.get()];
    // As with meshes, a freed picture's address can come back for a new one.
    if (!entry.gpu || entry.source.expired()) {
        entry.source = picture;
        entry.gpu = std::make_unique<GlTexture>();
        entry.gpu->Upload(*picture);
    }
    return entry.gpu->Id();
}

Texture2D GlRenderer::ReadPixels(int width, int height) const {
    Texture2D picture(width, height);
    if (picture.Empty()) return picture;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, picture.Data());
    // What shows through a transparent clear is the page behind the window, not part of the picture.
    for (Color32& pixel : picture.GetPixels()) pixel.a = 255;
    return picture;
}

GlRenderTarget* GlRenderer::GetRenderTarget(const std::string& name, int width, int height) {
    std::unique_ptr<GlRenderTarget>& target = targets_[name];
    if (target && target->Width() == std::max(width, 1) && target->Height() == std::max(height, 1)) return target.get();
    if (!target) target = std::make_unique<GlRenderTarget>();
    std::string error;
    if (!target->Create(width, height, error)) {
        Log::Error("render texture '" + name + "': " + error);
        targets_.erase(name);
        return nullptr;
    }
    return target.get();
}

GlRenderTarget* GlRenderer::FindRenderTarget(const std::string& name) const {
    auto found = targets_.find(name);
    return found == targets_.end() ? nullptr : found->second.get();
}

}  // namespace engine
