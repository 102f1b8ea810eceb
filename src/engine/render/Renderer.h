#pragma once
// The world's renderer (frame phase 9): every enabled camera by depth, lowest first, clears its target
// (sky, background colour, depth only or nothing), then draws each enabled MeshRenderer whose layer its
// culling mask has and whose mesh bounds reach into its view — sub-mesh i with material i, opaque first
// (nearest first), then transparent ones blended farthest
// first (and SkinnedMeshRenderers likewise, with their deformed mesh; TextMeshes as blended, unlit
// quads in the bundled font, see TextMeshCache) — lit by the first enabled
// directional Light (a default sun when there is none) and fogged as RenderSettings say, the fog
// distance being a point's depth along the camera's view. A camera with a targetTexture draws into
// that render texture instead of the screen; a camera clearing to Skybox gets the sky wherever no
// opaque geometry covers it.
//
// A camera with depthTexture on also gets a depth texture the renderer keeps for it: once its opaque
// geometry (and the sky) is drawn, before anything transparent, the depth buffer of its target is
// copied on the GPU into a texture of the target's size. Nothing is read back unless someone calls
// ReadDepthTexture. The texture goes when the camera is destroyed or switches depthTexture off (at the
// next Render); a disabled camera keeps its last one. Cameras without the switch cost nothing.
//
// ParticleSystems enrol here while enabled: SimulateEffects advances them, and each draws as one
// blended mesh facing the first camera that draws to the screen (the first camera when none does).
//
// Cameras hidden by the screen UI are not drawn. Before any camera, Render asks the world's
// ScreenCover (the screen UI, see UiRenderer) whether what it draws over the frame hides every screen
// pixel under opaque colour. The UI answers from this frame's layout, since every update of the frame
// has run by then, so the frame a cover opens or closes is already drawn right. When it is hidden, the
// cameras drawing to the screen are left out, and so is the screen's clear; cameras drawing into render
// textures still draw, as the UI may show them. A left-out camera's depth texture keeps its last pass.
//
// GL only: the renderer needs the window's GL context to be current from its first Render on. Runs
// without a window (--headless) simply have no renderer. Game code reaches it through Current().

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/WorldSubsystem.h"
#include "engine/math/Color.h"
#include "engine/math/Color32.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/UiRect.h"
#include "engine/render/Bounds.h"
#include "engine/render/TextMeshCache.h"
#include "engine/render/Texture2D.h"

namespace engine {

class Camera;
class GameObject;
class GlDepthTexture;
class GlRenderer;
class Material;
class Mesh;
class ParticleSystem;
struct GlDrawItem;

/// A camera's depth texture read back to the CPU.
struct DepthPicture {
    int width = 0;
    int height = 0;
    /// width × height depths in world units along the camera's view (a point's depth as Camera's
    /// conversions count it), row by row from the bottom; the far clip plane where nothing opaque was
    /// drawn since the camera cleared depth.
    std::vector<float> depths;

    bool Empty() const { return depths.empty(); }
    /// The depth at pixel (x, y) from the bottom-left; both must be inside the picture.
    float At(int x, int y) const {
        return depths[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
};

class Renderer final : public WorldSubsystem {
public:
    SubsystemOrder Order() const override { return SubsystemOrder::Renderer; }
    /// Size of a render texture that a camera names before anyone sized it (CreateRenderTexture).
    static constexpr int DEFAULT_RENDER_TEXTURE_SIZE = 256;

    /// What draws over the cameras' picture on the screen later in the frame, as a module of the
    /// world (World::GetOrAddSubsystem) that also derives from this.
    class ScreenCover {
    public:
        /// Asked once a frame at the start of Render, with the GL context current and before any
        /// camera draws: true only if what it will draw this frame hides every pixel of the screen
        /// under opaque colour, whatever the cameras put there.
        virtual bool CoversScreen() = 0;
        /// Asked right after CoversScreen when that is false: true, with `dim` set, if the first thing
        /// it will draw is that translucent colour over every pixel of the screen. Answering true hands
        /// the dim over: the cameras drawing to the screen mix it into what they draw, and the cover
        /// leaves it out.
        virtual bool TakeScreenDim(Color32& dim) {
            (void)dim;
            return false;
        }

    protected:
        ~ScreenCover() = default;
    };

    Renderer();
    ~Renderer() override;

    /// The current world's renderer, or nullptr (no world, or a run without a window).
    static Renderer* Current();

    /// Sky of cameras that clear to Skybox: straight up, at eye level and below the horizon.
    Color skyZenithColor{0.32f, 0.54f, 0.86f, 1};
    Color skyHorizonColor{0.80f, 0.88f, 0.96f, 1};
    Color skyGroundColor{0.42f, 0.40f, 0.38f, 1};
    /// Whether the parts of the sky that are one flat colour (the zenith, the ground) come with the
    /// camera's clear rather than being drawn; the picture is the same either way, the clear being much
    /// cheaper on a software rasteriser. Off draws the whole sky (for comparing the two).
    bool skyFlatByClear = true;
    /// Light every lit surface gets whichever way it faces.
    Color ambientLight{0.42f, 0.42f, 0.46f, 1};

    void SimulateEffects(float deltaTime) override;
    void Render() override;
    void EndOfFrame() override;

    /// Enrols an enabled emitter to be simulated and drawn (ParticleSystem's OnEnable); once only.
    void AddParticleSystem(ParticleSystem& emitter);
    /// Withdraws it (ParticleSystem's OnDisable); the pointer is not kept past this.
    void RemoveParticleSystem(ParticleSystem& emitter);
    /// Emitters enrolled now (tests).
    size_t GetParticleSystemCount() const { return particleSystems_.size(); }

    /// Writes this frame's picture of the screen to a PNG file at the end of the frame (phase 10, after
    /// the end-of-frame waits); asked for after that, the next frame's. An unwritable path logs an error.
    void CaptureScreenshot(std::filesystem::path path);
    /// The screen as drawn so far (valid between Render and the window's swap), bottom row first.
    Texture2D ReadScreenPixels() const;
    /// ReadScreenPixels written as a PNG now; false (with an error line) when it cannot be written.
    bool SaveScreenshot(const std::filesystem::path& path) const;

    /// Makes (or resizes) the render texture of that name, width × height pixels (at least 1 × 1).
    /// Cameras whose targetTexture names it draw into it; materials whose texture names it show it.
    void CreateRenderTexture(const std::string& name, int width, int height);
    /// A render texture's pixels as last drawn, bottom row first; empty when there is none of that name.
    Texture2D ReadRenderTexture(const std::string& name) const;
    /// The GL texture holding a render texture's colour (the screen UI shows it), or 0 when there is none
    /// of that name. Valid until the texture is resized or the renderer goes.
    unsigned int GetRenderTextureId(const std::string& name) const;
    /// Where the passes into a render texture may have drawn (its pixels from the bottom-left, the
    /// screen rectangles of what they drew, joined): outside it the texture holds its camera's fully
    /// transparent clear colour, which a picture of it need not draw. False when that is not known (its
    /// camera clears to a colour that shows, to the sky or not at all, or has not drawn yet) or there is
    /// no texture of that name; `width` and `height` are its size.
    bool GetRenderTextureDrawnArea(const std::string& name, UiRect& drawn, int& width, int& height) const;
    /// The GL texture of a picture held in memory (a font's atlas), the same one the 3D pass draws it
    /// with, so the screen UI's text does not keep a second copy; 0 before the GL backend has started.
    /// Valid while someone holds the picture.
    unsigned int GetPictureTextureId(const std::shared_ptr<const Texture2D>& picture);

    /// The depth texture kept for this camera as its last drawn pass left it (see the top of this file),
    /// turned from depth-buffer values into linear depths with the clip planes it was drawn with. Empty,
    /// and nothing logged, when the camera's depthTexture is off or it has not been drawn with it on:
    /// asking is how a tool finds out. Reads the texture back from the GPU, so it is for tests and
    /// tools, not for every frame.
    DepthPicture ReadDepthTexture(const Camera& camera) const;
    /// Depth textures currently kept, one per camera drawn with depthTexture on (tests: they are freed).
    size_t GetDepthTextureCount() const { return depthTextures_.size(); }

    /// What the last frame drew (the developer overlay, tests).
    int GetDrawCallCount() const { return drawCalls_; }
    /// Whether the last Render left out the screen's cameras, the screen UI hiding the whole screen.
    bool WasScreenCovered() const { return screenCovered_; }
    int64_t GetTriangleCount() const { return triangles_; }
    /// GPU copies of meshes currently kept.
    size_t GetUploadedMeshCount() const;
    /// False once the GL side failed to start (logged once); nothing is drawn then.
    bool IsUsable() const { return !failed_; }

private:
    bool EnsureBackend();
    /// Queues the sub-meshes of one renderer that have a material.
    /// `texture`, when set, stands in for the materials' own (a font's atlas).
    void AddItems(std::shared_ptr<const Mesh> mesh, const std::vector<std::shared_ptr<Material>>& materials,
                  const GameObject& go, const std::shared_ptr<const Texture2D>& texture = nullptr);
    /// Queues one sub-mesh placed by `localToWorld`, on `layer`.
    void AddItem(const std::shared_ptr<const Mesh>& mesh, int subMesh, const Material* material,
                 const std::shared_ptr<const Texture2D>& texture, const Matrix4x4& localToWorld, int layer,
                 const Bounds& worldBounds);
    /// Builds the meshes of this frame's emitters facing `viewer` and queues them.
    void AddParticleItems(const Camera* viewer);

    struct DepthEntry {
        Handle<Camera> camera;
        std::unique_ptr<GlDepthTexture> texture;
        /// The clip planes of the pass last copied, which the depth-buffer values are relative to.
        float nearClip = 0, farClip = 0;
    };
    /// The depth texture kept for a camera, made on its first pass with the switch on.
    DepthEntry& DepthEntryFor(Camera& camera);
    const DepthEntry* FindDepthEntry(const Camera& camera) const;

    std::unique_ptr<GlRenderer> backend_;
    bool failed_ = false;
    std::vector<std::filesystem::path> pendingScreenshots_;
    // Reused every frame, so a steady frame allocates nothing.
    std::vector<GlDrawItem> items_;
    std::vector<int> itemLayers_;
    std::vector<Bounds> itemBounds_;
    std::vector<GlDrawItem> opaque_;
    std::vector<GlDrawItem> transparent_;
    std::vector<Camera*> cameras_;
    /// Each render texture's GetRenderTextureDrawnArea, by name (known: whether it holds).
    struct DrawnArea {
        bool known = false;
        UiRect pixels;
    };
    std::unordered_map<std::string, DrawnArea> drawnAreas_;
    // Enrolled while enabled; walked by index, as nothing they run enrols or withdraws another.
    std::vector<ParticleSystem*> particleSystems_;
    // Each frame's emitters hold their material here until the frame's items are drawn.
    std::vector<std::shared_ptr<Material>> particleMaterials_;
    // Few: a linear search by camera beats a map, and an unchanged set of cameras allocates nothing.
    std::vector<DepthEntry> depthTextures_;
    TextMeshCache textMeshes_;
    int drawCalls_ = 0;
    int64_t triangles_ = 0;
    bool screenCovered_ = false;
};

}  // namespace engine
