#include "engine/render/Renderer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/math/Quaternion.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Png.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/render/gl/GlRenderer.h"

namespace engine {

namespace {

/// The sun when a scene has no directional light: from above, front left, slightly warm.
const Quaternion DEFAULT_LIGHT_ROTATION = Quaternion::Euler(50, -30, 0);
constexpr Color DEFAULT_LIGHT_COLOR{1.0f, 0.956f, 0.839f, 1};

}  // namespace

Renderer::Renderer() = default;
Renderer::~Renderer() = default;

Renderer* Renderer::Current() {
    World* world = World::Current();
    return world ? world->FindSubsystem<Renderer>() : nullptr;
}

bool Renderer::EnsureBackend() {
    if (backend_) return true;
    if (failed_) return false;
    auto backend = std::make_unique<GlRenderer>();
    std::string error;
    if (!backend->Init(error)) {
        Log::Error("renderer: " + error + "; nothing will be drawn");
        failed_ = true;
        return false;
    }
    backend_ = std::move(backend);
    return true;
}

namespace {

/// The box around a mesh's bounds once placed in the world; an unbounded box for a mesh whose bounds
/// were never fitted (zero size with vertices away from the origin would otherwise be culled).
Bounds WorldBounds(const Mesh& mesh, const Matrix4x4& localToWorld) {
    const Bounds& local = mesh.GetBounds();
    if (local.extents == Vector3{} && !mesh.GetVertices().empty() && mesh.GetVertices()[0] != local.center)
        return Bounds(Vector3{}, Vector3{INFINITY, INFINITY, INFINITY});
    Vector3 extents;
    for (int row = 0; row < 3; ++row) {
        const Vector4 r = localToWorld.GetRow(row);
        (&extents.x)[row] = std::abs(r.x) * local.extents.x + std::abs(r.y) * local.extents.y +
                            std::abs(r.z) * local.extents.z;
    }
    Bounds world;
    world.center = localToWorld.MultiplyPoint3x4(local.center);
    world.extents = extents;
    return world;
}

/// The six planes (x, y, z: normal, w: offset; inside where dot ≥ −w) of what a view-projection
/// matrix keeps, from its rows (clip space −w ≤ x, y, z ≤ w).
std::array<Vector4, 6> FrustumPlanes(const Matrix4x4& viewProjection) {
    const Vector4 r0 = viewProjection.GetRow(0), r1 = viewProjection.GetRow(1), r2 = viewProjection.GetRow(2),
                  r3 = viewProjection.GetRow(3);
    return {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
}

bool OutsideFrustum(const std::array<Vector4, 6>& planes, const Bounds& box) {
    if (std::isinf(box.extents.x)) return false;
    for (const Vector4& p : planes) {
        const float reach = std::abs(p.x) * box.extents.x + std::abs(p.y) * box.extents.y + std::abs(p.z) * box.extents.z;
        if (p.x * box.center.x + p.y * box.center.y + p.z * box.center.z + p.w < -reach) return true;
    }
    return false;
}

/// Grows [lo, hi] (texture pixels) by where the box lands through the view-projection; false when part
/// of it lies behind the camera, where the projection does not bound it.
bool ExtendByProjection(const Matrix4x4& viewProjection, const Bounds& box, int width, int height, Vector2& lo,
                        Vector2& hi) {
    if (std::isinf(box.extents.x)) return false;
    for (int corner = 0; corner < 8; ++corner) {
        const Vector3 p{box.center.x + (corner & 1 ? box.extents.x : -box.extents.x),
                        box.center.y + (corner & 2 ? box.extents.y : -box.extents.y),
                        box.center.z + (corner & 4 ? box.extents.z : -box.extents.z)};
        const Vector4 clip = viewProjection * Vector4{p.x, p.y, p.z, 1};
        if (clip.w <= 1e-6f) return false;
        const float x = (clip.x / clip.w * 0.5f + 0.5f) * static_cast<float>(width);
        const float y = (clip.y / clip.w * 0.5f + 0.5f) * static_cast<float>(height);
        lo = {std::min(lo.x, x), std::min(lo.y, y)};
        hi = {std::max(hi.x, x), std::max(hi.y, y)};
    }
    return true;
}

}  // namespace

void Renderer::AddItems(std::shared_ptr<const Mesh> mesh, const std::vector<std::shared_ptr<Material>>& materials,
                        const GameObject& go, const std::shared_ptr<const Texture2D>& texture) {
    if (!mesh || mesh->GetVertices().empty()) return;
    const int subMeshes = std::min(mesh->GetSubMeshCount(), static_cast<int>(materials.size()));
    const Matrix4x4& localToWorld = go.GetTransform()->GetLocalToWorldMatrix();
    const Bounds worldBounds = WorldBounds(*mesh, localToWorld);
    for (int s = 0; s < subMeshes; ++s) {
        const Material* material = materials[static_cast<size_t>(s)].get();
        if (material) AddItem(mesh, s, material, texture, localToWorld, go.GetLayer(), worldBounds);
    }
}

void Renderer::AddItem(const std::shared_ptr<const Mesh>& mesh, int subMesh, const Material* material,
                       const std::shared_ptr<const Texture2D>& texture, const Matrix4x4& localToWorld, int layer,
                       const Bounds& worldBounds) {
    items_.push_back({mesh, subMesh, material, texture, localToWorld, 0, static_cast<uint32_t>(items_.size())});
    itemLayers_.push_back(layer);
    itemBounds_.push_back(worldBounds);
}

// --- Particles ---------------------------------------------------------------------------------

void Renderer::AddParticleSystem(ParticleSystem& emitter) {
    if (std::find(particleSystems_.begin(), particleSystems_.end(), &emitter) == particleSystems_.end())
        particleSystems_.push_back(&emitter);
}

void Renderer::RemoveParticleSystem(ParticleSystem& emitter) { std::erase(particleSystems_, &emitter); }

void Renderer::SimulateEffects(float deltaTime) {
    for (size_t i = 0; i < particleSystems_.size(); ++i) particleSystems_[i]->Simulate(deltaTime);
}

void Renderer::AddParticleItems(const Camera* viewer) {
    particleMaterials_.clear();
    if (!viewer) return;
    const Quaternion view = viewer->GetTransform()->GetRotation();
    const Vector3 right = view * Vector3::Right(), up = view * Vector3::Up();
    for (ParticleSystem* emitter : particleSystems_) {
        if (emitter->GetParticleCount() == 0) continue;
        const GameObject& go = *emitter->GetGameObject();
        const bool local = emitter->simulationSpace == ParticleSpace::Local;
        // Local particles are built in the object's frame: the camera's axes are turned into it.
        const Quaternion toLocal = local ? Quaternion::Inverse(go.GetTransform()->GetRotation()) : Quaternion::Identity();
        std::shared_ptr<const Mesh> mesh = emitter->BuildMesh(toLocal * right, toLocal * up);
        const Matrix4x4 localToWorld = local ? go.GetTransform()->GetLocalToWorldMatrix() : Matrix4x4::Identity();
        std::shared_ptr<Material> material = emitter->GetDrawMaterial();
        AddItem(mesh, 0, material.get(), nullptr, localToWorld, go.GetLayer(), WorldBounds(*mesh, localToWorld));
        particleMaterials_.push_back(std::move(material));
    }
}

void Renderer::Render() {
    World* world = World::Current();
    if (!world || !EnsureBackend()) return;
    // Asked first: the UI may build this frame's picture now, and the answer decides which cameras draw.
    ScreenCover* cover = world->FindSubsystem<ScreenCover>();
    screenCovered_ = cover && cover->CoversScreen();
    backend_->BeginFrame();
    Color32 dim;
    backend_->SetScreenDim(!screenCovered_ && cover && cover->TakeScreenDim(dim) ? dim : Color32(0, 0, 0, 0));
    std::erase_if(depthTextures_, [](const DepthEntry& entry) {
        const Camera* camera = entry.camera.Get();
        return !camera || !camera->depthTexture;
    });

    // One walk over the scene finds the cameras, the light and everything to draw.
    items_.clear();
    itemLayers_.clear();
    itemBounds_.clear();
    cameras_.clear();
    const Light* sun = nullptr;
    world->ForEachObject(
        [&](GameObject& go) {
            for (size_t i = 0; i < go.GetComponentCount(); ++i) {
                Component* component = go.GetComponentAt(i);
                if (auto* renderer = dynamic_cast<MeshRenderer*>(component)) {
                    if (!renderer->IsActiveAndEnabled()) continue;
                    auto* filter = go.GetComponent<MeshFilter>();
                    if (filter) AddItems(filter->mesh, renderer->materials, go);
                } else if (auto* skinned = dynamic_cast<SkinnedMeshRenderer*>(component)) {
                    // Baked here, after every update of the frame: the pose drawn is the frame's last.
                    if (skinned->IsActiveAndEnabled()) AddItems(skinned->GetBakedMesh(), skinned->materials, go);
                } else if (auto* text = dynamic_cast<TextMesh*>(component)) {
                    if (!text->IsActiveAndEnabled()) continue;
                    if (const TextMeshCache::Entry* entry = textMeshes_.Prepare(*text))
                        AddItems(entry->mesh, entry->materials, go, entry->atlas);
                } else if (auto* camera = dynamic_cast<Camera*>(component)) {
                    if (camera->IsActiveAndEnabled()) cameras_.push_back(camera);
                } else if (auto* light = dynamic_cast<Light*>(component)) {
                    if (!sun && light->type == LightType::Directional && light->IsActiveAndEnabled()) sun = light;
                }
            }
        },
        false);
    textMeshes_.Sweep();
    // By depth, ties in scene order; an insertion sort, as there are few cameras and it allocates nothing.
    for (size_t i = 1; i < cameras_.size(); ++i)
        for (size_t j = i; j > 0 && cameras_[j]->depth < cameras_[j - 1]->depth; --j)
            std::swap(cameras_[j], cameras_[j - 1]);

    GlPass pass;
    const Quaternion lightRotation = sun ? sun->GetTransform()->GetRotation() : DEFAULT_LIGHT_ROTATION;
    // The light travels along its object's +z; surfaces face back towards where it comes from.
    pass.lightDirection = (lightRotation * Vector3::Forward()) * -1.0f;
    pass.lightColor = sun ? sun->color * sun->intensity : DEFAULT_LIGHT_COLOR;
    pass.ambientColor = ambientLight;
    pass.skyZenith = skyZenithColor;
    pass.skyHorizon = skyHorizonColor;
    pass.skyGround = skyGroundColor;
    pass.skyFlatByClear = skyFlatByClear;
    pass.fog = RenderSettings::fog;
    pass.fogMode = RenderSettings::fogMode;
    pass.fogColor = RenderSettings::fogColor;
    pass.fogDensity = RenderSettings::fogDensity;
    pass.fogStart = RenderSettings::fogStartDistance;
    pass.fogEnd = RenderSettings::fogEndDistance;

    // Whatever no camera covers is black, not the previous frame: clear the screen unless its first
    // camera clears it anyway, or the UI will paint over all of it.
    const auto firstOnScreen = std::find_if(cameras_.begin(), cameras_.end(),
                                            [](const Camera* c) { return c->targetTexture.empty(); });
    // Particles face the camera the player sees.
    AddParticleItems(firstOnScreen != cameras_.end() ? *firstOnScreen : cameras_.empty() ? nullptr : cameras_.front());
    if (!screenCovered_ &&
        (firstOnScreen == cameras_.end() || (*firstOnScreen)->clearFlags == CameraClearFlags::Depth ||
         (*firstOnScreen)->clearFlags == CameraClearFlags::Nothing)) {
        backend_->BindTarget(nullptr, Screen::Width(), Screen::Height());
        backend_->Clear(true, Color::Black(), true);
    }

    for (Camera* camera : cameras_) {
        if (screenCovered_ && camera->targetTexture.empty()) continue;
        const GlRenderTarget* target = nullptr;
        int width = Screen::Width(), height = Screen::Height();
        if (!camera->targetTexture.empty()) {
            target = backend_->FindRenderTarget(camera->targetTexture);
            if (!target)
                target = backend_->GetRenderTarget(camera->targetTexture, DEFAULT_RENDER_TEXTURE_SIZE,
                                                   DEFAULT_RENDER_TEXTURE_SIZE);
            if (!target) continue;
            width = target->Width();
            height = target->Height();
            camera->SetTargetPixelSize(width, height);
        }
        if (width <= 0 || height <= 0) continue;
        backend_->BindTarget(target, width, height);

        pass.view = camera->GetWorldToCameraMatrix();
        pass.projection = camera->GetProjectionMatrix();
        pass.cameraPosition = camera->GetViewPosition();
        pass.cameraForward = camera->GetTransform()->Forward();
        pass.sky = camera->clearFlags == CameraClearFlags::Skybox;

        switch (camera->clearFlags) {
            case CameraClearFlags::Skybox: backend_->Clear(false, {}, true); break;
            case CameraClearFlags::SolidColor: backend_->Clear(true, camera->backgroundColor, true); break;
            case CameraClearFlags::Depth: backend_->Clear(false, {}, true); break;
            case CameraClearFlags::Nothing: break;
        }

        opaque_.clear();
        transparent_.clear();
        const Matrix4x4 viewProjection = pass.projection * pass.view;
        const std::array<Vector4, 6> frustum = FrustumPlanes(viewProjection);
        // Where a render texture's pass draws, when the rest of it is its clear colour with nothing to show.
        DrawnArea* area = nullptr;
        Vector2 drawnLo{static_cast<float>(width), static_cast<float>(height)}, drawnHi{0, 0};
        if (target) {
            area = &drawnAreas_[camera->targetTexture];
            const bool clearsToNothing = camera->clearFlags == CameraClearFlags::SolidColor && camera->backgroundColor.a <= 0;
            const bool keepsColor = camera->clearFlags == CameraClearFlags::Depth || camera->clearFlags == CameraClearFlags::Nothing;
            if (clearsToNothing) {
                area->known = true;
            } else if (!(keepsColor && area->known)) {
                area->known = false;
            } else {
                drawnLo = {area->pixels.x, area->pixels.y};
                drawnHi = {area->pixels.XMax(), area->pixels.YMax()};
            }
        }
        for (size_t i = 0; i < items_.size(); ++i) {
            const int layer = itemLayers_[i];
            if (layer < 0 || layer > 31 || !(static_cast<uint32_t>(camera->cullingMask) & (1u << layer))) continue;
            // Scenery behind the camera or beside the view still costs a draw call and its vertices.
            if (OutsideFrustum(frustum, itemBounds_[i])) continue;
            if (area && area->known && !ExtendByProjection(viewProjection, itemBounds_[i], width, height, drawnLo, drawnHi))
                area->known = false;
            GlDrawItem& item = items_[i];
            const Vector3 offset = itemBounds_[i].center - pass.cameraPosition;
            item.sortDistance = Vector3::Dot(offset, offset);
            (item.material->transparent ? transparent_ : opaque_).push_back(item);
        }
        // Opaque nearest first: the depth test then rejects hidden pixels before they are shaded,
        // which on a software rasteriser is most of a frame's cost.
        std::sort(opaque_.begin(), opaque_.end(), [](const GlDrawItem& a, const GlDrawItem& b) {
            return a.sortDistance != b.sortDistance ? a.sortDistance < b.sortDistance : a.order < b.order;
        });
        GlDepthTexture* depthCopy = nullptr;
        if (camera->depthTexture) {
            DepthEntry& entry = DepthEntryFor(*camera);
            entry.nearClip = camera->nearClipPlane;
            entry.farClip = camera->farClipPlane;
            depthCopy = entry.texture.get();
        }
        backend_->DrawPass(pass, opaque_, transparent_, depthCopy);
        if (area && area->known) {
            // Whole pixels around it, within the texture: what the rasteriser may have touched.
            const float x0 = std::clamp(std::floor(drawnLo.x), 0.0f, static_cast<float>(width));
            const float y0 = std::clamp(std::floor(drawnLo.y), 0.0f, static_cast<float>(height));
            const float x1 = std::clamp(std::ceil(drawnHi.x), x0, static_cast<float>(width));
            const float y1 = std::clamp(std::ceil(drawnHi.y), y0, static_cast<float>(height));
            area->pixels = {x0, y0, x1 - x0, y1 - y0};
        }
    }

    // Leave the screen bound, so captures and whatever draws next (screen UI, the debug overlay) find it.
    backend_->BindTarget(nullptr, Screen::Width(), Screen::Height());
    drawCalls_ = backend_->GetDrawCalls();
    triangles_ = backend_->GetTriangles();
    // The lists keep their room for the next frame but let go of the meshes, so a mesh dropped by
    // its owner is freed now, with its GPU copy below.
    items_.clear();
    opaque_.clear();
    transparent_.clear();
    particleMaterials_.clear();
    backend_->EndFrame();
}

void Renderer::EndOfFrame() {
    if (pendingScreenshots_.empty()) return;
    // Taken out first: a failing write must not leave the request to repeat every frame.
    std::vector<std::filesystem::path> paths;
    paths.swap(pendingScreenshots_);
    for (const std::filesystem::path& path : paths) SaveScreenshot(path);
}

void Renderer::CaptureScreenshot(std::filesystem::path path) { pendingScreenshots_.push_back(std::move(path)); }

Texture2D Renderer::ReadScreenPixels() const {
    if (!backend_) return {};
    return backend_->ReadPixels(Screen::Width(), Screen::Height());
}

bool Renderer::SaveScreenshot(const std::filesystem::path& path) const {
    Texture2D picture = ReadScreenPixels();
    if (picture.Empty()) {
        Log::Error("cannot capture the screen into '" + path.string() + "': nothing has been rendered");
        return false;
    }
    return Png::Write(path, picture);
}

void Renderer::CreateRenderTexture(const std::string& name, int width, int height) {
    if (!EnsureBackend()) return;
    backend_->GetRenderTarget(name, width, height);
}

Texture2D Renderer::ReadRenderTexture(const std::string& name) const {
    if (!backend_) return {};
    const GlRenderTarget* target = backend_->FindRenderTarget(name);
    if (!target) return {};
    backend_->BindTarget(target, target->Width(), target->Height());
    Texture2D picture = backend_->ReadPixels(target->Width(), target->Height());
    backend_->BindTarget(nullptr, Screen::Width(), Screen::Height());
    return picture;
}

Renderer::DepthEntry& Renderer::DepthEntryFor(Camera& camera) {
    for (DepthEntry& entry : depthTextures_)
        if (entry.camera.Get() == &camera) return entry;
    DepthEntry& entry = depthTextures_.emplace_back();
    entry.camera = &camera;
    entry.texture = std::make_unique<GlDepthTexture>();
    return entry;
}

const Renderer::DepthEntry* Renderer::FindDepthEntry(const Camera& camera) const {
    for (const DepthEntry& entry : depthTextures_)
        if (entry.camera.Get() == &camera) return &entry;
    return nullptr;
}

DepthPicture Renderer::ReadDepthTexture(const Camera& camera) const {
    if (!camera.depthTexture) return {};
    const DepthEntry* entry = FindDepthEntry(camera);
    if (!entry) return {};
    DepthPicture picture;
    picture.depths = entry->texture->Read();
    if (picture.depths.empty()) return {};
    picture.width = entry->texture->Width();
    picture.height = entry->texture->Height();
    // The buffer holds (z_ndc + 1) / 2 of the perspective projection; inverted, z_ndc gives back the
    // depth d = 2nf / (f + n − z_ndc (f − n)), which is f at the cleared value 1. In double: near the far
    // plane the denominator is a small difference of large terms.
    const double n = entry->nearClip, f = entry->farClip;
    for (float& value : picture.depths) {
        const double ndc = 2.0 * value - 1.0;
        value = static_cast<float>(2.0 * n * f / (f + n - ndc * (f - n)));
    }
    return picture;
}

unsigned int Renderer::GetRenderTextureId(const std::string& name) const {
    const GlRenderTarget* target = backend_ ? backend_->FindRenderTarget(name) : nullptr;
    return target ? target->ColorTexture() : 0;
}

bool Renderer::GetRenderTextureDrawnArea(const std::string& name, UiRect& drawn, int& width, int& height) const {
    const GlRenderTarget* target = backend_ ? backend_->FindRenderTarget(name) : nullptr;
    const auto found = drawnAreas_.find(name);
    if (!target || found == drawnAreas_.end() || !found->second.known) return false;
    drawn = found->second.pixels;
    width = target->Width();
    height = target->Height();
    return true;
}

unsigned int Renderer::GetPictureTextureId(const std::shared_ptr<const Texture2D>& picture) {
    return backend_ && picture ? backend_->PictureTexture(picture) : 0;
}

size_t Renderer::GetUploadedMeshCount() const { return backend_ ? backend_->GetMeshCacheSize() : 0; }

}  // namespace engine
