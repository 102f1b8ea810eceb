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
// GL only: the renderer needs the window's GL context to be current from its first Render on. Runs
// without a window (--headless) simply have no renderer. Game code reaches it through Current().

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/WorldSubsystem.h"
#include "engine/math/Color.h"
#include "engine/render/Bounds.h"
#include "engine/render/TextMeshCache.h"
#include "engine/render/Texture2D.h"

namespace engine {

class Camera;
class GameObject;
class GlRenderer;
class Material;
class Mesh;
struct GlDrawItem;

class Renderer final : public WorldSubsystem {
public:
    /// Size of a render texture that a camera names before anyone sized it (CreateRenderTexture).
    static constexpr int DEFAULT_RENDER_TEXTURE_SIZE = 256;

    Renderer();
    ~Renderer() override;

    /// The current world's renderer, or nullptr (no world, or a run without a window).
    static Renderer* Current();

    /// Sky of cameras that clear to Skybox: straight up, at eye level and below the horizon.
    Color skyZenithColor{0.32f, 0.54f, 0.86f, 1};
    Color skyHorizonColor{0.80f, 0.88f, 0.96f, 1};
    Color skyGroundColor{0.42f, 0.40f, 0.38f, 1};
    /// Light every lit surface gets whichever way it faces.
    Color ambientLight{0.42f, 0.42f, 0.46f, 1};

    void Render() override;
    void EndOfFrame() override;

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

    /// What the last frame drew (the developer overlay, tests).
    int GetDrawCallCount() const { return drawCalls_; }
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
    TextMeshCache textMeshes_;
    int drawCalls_ = 0;
    int64_t triangles_ = 0;
};

}  // namespace engine
