#pragma once
// The GL side of the renderer: the lit and sky shaders, the GPU copies of meshes, textures and render
// textures (made on first use, refreshed when their source changes, freed once it is gone), and the
// drawing of one camera's pass (with a copy of its depth when asked). Renderer decides what is drawn;
// this draws it. Needs a current GL 3.3 core context for its whole life.

#include "engine/platform/Gl.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>

#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector3.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SkyGrid.h"
#include "engine/render/Texture2D.h"
#include "engine/render/gl/GlDepthTexture.h"
#include "engine/render/gl/GlMesh.h"
#include "engine/render/gl/GlProgram.h"
#include "engine/render/gl/GlRenderTarget.h"
#include "engine/render/gl/GlTexture.h"

namespace engine {

class Material;
class Mesh;

/// One sub-mesh to draw. Pointers are valid for the one Render call that made the item.
struct GlDrawItem {
    /// Held for the frame: a skinned renderer's baked mesh may have no other owner meanwhile.
    std::shared_ptr<const Mesh> mesh;
    int subMesh = 0;
    const Material* material = nullptr;
    /// Drawn instead of the material's texture when set (a font's atlas). Uploaded on first use and
    /// never again, so the picture must not change afterwards; freed once nobody holds it.
    std::shared_ptr<const Texture2D> texture;
    Matrix4x4 localToWorld;
    /// Squared distance from the camera to the object (transparent items are drawn farthest first).
    float sortDistance = 0;
    /// Position in the scene walk: breaks ties, so equally far items keep hierarchy order.
    uint32_t order = 0;
};

/// What one camera's pass draws with.
struct GlPass {
    Matrix4x4 view;
    Matrix4x4 projection;
    Vector3 cameraPosition;
    /// Unit vector the camera looks along (fog grows with depth along it).
    Vector3 cameraForward;
    /// Unit vector towards the light, and its colour times its intensity.
    Vector3 lightDirection;
    Color lightColor;
    Color ambientColor;
    /// Whether the sky fills what the opaque geometry leaves uncovered, and its colours straight up,
    /// at eye level and below the horizon.
    bool sky = false;
    Color skyZenith, skyHorizon, skyGround;
    /// Whether the sky's flat parts come with the clear instead of being drawn (see SkyGrid).
    bool skyFlatByClear = true;
    bool fog = false;
    FogMode fogMode = FogMode::Linear;
    Color fogColor;
    float fogDensity = 0, fogStart = 0, fogEnd = 0;
};

class GlRenderer {
public:
    GlRenderer() = default;
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    /// Builds the shaders; false, with `error` set, when the driver rejects them.
    bool Init(std::string& error);

    /// Starts a frame: resets the draw counters.
    void BeginFrame();
    /// Ends a frame: frees the GPU copies of meshes and pictures nobody holds any more.
    void EndFrame();

    /// Draws into the render texture (nullptr: the screen, `width` × `height`) from now on.
    void BindTarget(const GlRenderTarget* target, int width, int height);
    void Clear(bool color, Color clearColor, bool depth);
    /// Until changed: every colour cleared or drawn on the screen (not in render textures) is mixed
    /// with `dim` by its alpha, as blending it over the finished picture would (alpha 0: nothing).
    void SetScreenDim(Color32 dim);
    /// The (add.r, add.g, add.b, keep) that turns a colour c into c × keep + add, which is what blending
    /// `dim` over c by its alpha gives.
    static Color TintOfDim(Color32 dim);
    /// Draws the opaque items (over the sky's flat colour if the pass has a sky), then the rest of the
    /// sky, then the transparent items blended over them farthest first (the transparent span is sorted
    /// here). With `depthCopy` set, the bound target's depth is copied into it between the opaque and
    /// the transparent items (which write none).
    void DrawPass(const GlPass& pass, std::span<const GlDrawItem> opaque, std::span<GlDrawItem> transparent,
                  GlDepthTexture* depthCopy = nullptr);
    /// The bound target's pixels (`width` × `height` from the bottom-left), alpha forced to opaque.
    Texture2D ReadPixels(int width, int height) const;

    /// The render texture of this name, made (or remade) at the size asked; nullptr, after an error
    /// line, when the driver refuses it.
    GlRenderTarget* GetRenderTarget(const std::string& name, int width, int height);
    /// The render texture of this name if one was made, else nullptr.
    GlRenderTarget* FindRenderTarget(const std::string& name) const;
    /// The texture of a picture held in memory (a font's atlas), uploaded on first need and freed at
    /// the end of the frame in which nobody holds the picture any more.
    GLuint PictureTexture(const std::shared_ptr<const Texture2D>& picture) { return TextureFor(picture); }

    /// Draw calls and triangles since BeginFrame.
    int GetDrawCalls() const { return drawCalls_; }
    int64_t GetTriangles() const { return triangles_; }
    /// GPU copies of meshes held (tests: copies are freed with their meshes).
    size_t GetMeshCacheSize() const { return meshes_.size(); }

private:
    struct MeshEntry {
        std::weak_ptr<const Mesh> source;
        std::unique_ptr<GlMesh> gpu;
    };
    struct TextureEntry {
        /// Null when the picture could not be loaded (drawn white; the warning is logged once).
        std::unique_ptr<GlTexture> gpu;
    };

    struct PictureEntry {
        std::weak_ptr<const Texture2D> source;
        std::unique_ptr<GlTexture> gpu;
    };

    /// One compiled form of the lit shader: what its materials and meshes use, nothing more.
    struct LitVariant {
        GlProgram program;
        bool failed = false;
        /// The pass whose camera, light and fog the program's uniforms hold.
        uint64_t passSerial = 0;
        GLint model = -1, viewProjection = -1, normalMatrix = -1, color = -1, texture = -1, lightDirection = -1,
              lightColor = -1, ambient = -1, cameraPosition = -1, cameraForward = -1, fogColor = -1, fogParams = -1,
              tint = -1;
    };
    static constexpr int LIT_VARIANTS = 32;

    GlMesh* MeshFor(const std::shared_ptr<const Mesh>& mesh);
    GLuint TextureFor(const std::string& name);
    GLuint TextureFor(const std::shared_ptr<const Texture2D>& picture);
    /// The variant for a texture or none, normals or none (unlit ones never use them), lit or unlit, and
    /// the pass's fog, built on first use; nullptr (after one error line) when the driver rejects it.
    LitVariant* UseLitVariant(bool textured, bool normals, bool unlit);
    /// Compiles variant `index` (bit 0 texture, bit 1 normals, bits 2–3 the fog mode, bit 4 unlit) and
    /// finds its uniforms.
    bool BuildLitVariant(int index, std::string& error);
    void SetPassUniforms(LitVariant& variant);
    /// Plans the pass's sky and clears the colour buffer to the flat colour that saves most drawing.
    void ClearFlatSky(const GlPass& pass);
    /// The rest of the planned sky seen through the pass's camera, behind everything drawn so far.
    void DrawSky(const GlPass& pass);
    void DrawItem(const GlDrawItem& item);

    LitVariant lit_[LIT_VARIANTS];
    LitVariant* current_ = nullptr;
    const GlPass* pass_ = nullptr;
    uint64_t passSerial_ = 0;
    GlProgram sky_;
    SkyGrid::Plan skyPlan_;
    Matrix4x4 skyInverseViewProjection_;
    struct {
        GLint inverseViewProjection, cameraPosition, zenith, horizon, ground, tint;
    } skyUniforms_{};
    /// What colours drawn on the screen become: rgb × tint.a + tint.rgb (from the screen's dim; (0, 0, 0,
    /// 1) leaves them as they are). tint_ is that of the bound target: render textures are never dimmed.
    Color screenTint_{0, 0, 0, 1};
    Color tint_{0, 0, 0, 1};
    GLuint emptyVertexArray_ = 0;
    GlTexture white_;

    std::unordered_map<const Mesh*, MeshEntry> meshes_;
    std::unordered_map<std::string, TextureEntry> textures_;
    std::unordered_map<const Texture2D*, PictureEntry> pictures_;
    std::unordered_map<std::string, std::unique_ptr<GlRenderTarget>> targets_;
    /// Size of what BindTarget bound last.
    int boundWidth_ = 0;
    int boundHeight_ = 0;
    int drawCalls_ = 0;
    int64_t triangles_ = 0;
};

}  // namespace engine
