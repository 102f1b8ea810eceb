#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/Screen.h"

namespace engine {

namespace {

constexpr float kDegreesToRadians = 0.017453292519943295f;

}  // namespace

// Out of line so the vtable lives in one object file.
Camera::~Camera() = default;

Camera* Camera::Main() {
    World* world = World::Current();
    if (!world) return nullptr;
    Camera* found = nullptr;
    // Inactive objects are skipped by the walk itself; disabled cameras here.
    world->ForEachObject(
        [&](GameObject& go) {
            if (found || !go.CompareTag(MAIN_CAMERA_TAG)) return;
            for (size_t i = 0; i < go.GetComponentCount(); ++i) {
                auto* camera = dynamic_cast<Camera*>(go.GetComponentAt(i));
                if (camera && camera->IsEnabled()) {
                    found = camera;
                    return;
                }
            }
        },
        false);
    return found;
}

int Camera::GetPixelWidth() const {
    if (!targetTexture.empty() && targetWidth_ > 0 && targetHeight_ > 0) return targetWidth_;
    return Screen::Width();
}

int Camera::GetPixelHeight() const {
    if (!targetTexture.empty() && targetWidth_ > 0 && targetHeight_ > 0) return targetHeight_;
    return Screen::Height();
}

float Camera::GetAspect() const {
    return static_cast<float>(std::max(GetPixelWidth(), 1)) / static_cast<float>(std::max(GetPixelHeight(), 1));
}

void Camera::SetTargetPixelSize(int width, int height) {
    targetWidth_ = std::max(width, 0);
    targetHeight_ = std::max(height, 0);
}

Matrix4x4 Camera::GetProjectionMatrix() const {
    return Matrix4x4::Perspective(fieldOfView, GetAspect(), nearClipPlane, farClipPlane);
}

Matrix4x4 Camera::GetWorldToCameraMatrix() const {
    const Transform* t = GetTransform();
    // Into the camera's own axes (+z ahead), then mirror z: GL's view space looks down −z.
    return Matrix4x4::Scale({1, 1, -1}) * Matrix4x4::Rotate(Quaternion::Inverse(t->GetRotation())) *
           Matrix4x4::Translate(-GetViewPosition());
}

Matrix4x4 Camera::GetCameraToWorldMatrix() const {
    const Transform* t = GetTransform();
    return Matrix4x4::TRS(GetViewPosition(), t->GetRotation(), Vector3::One()) * Matrix4x4::Scale({1, 1, -1});
}

Vector3 Camera::GetViewPosition() const {
    const Transform* t = GetTransform();
    return t->GetPosition() + t->GetRotation() * viewOffset;
}

void Camera::HalfExtentsAtUnitDepth(float& halfWidth, float& halfHeight) const {
    halfHeight = std::tan(fieldOfView * kDegreesToRadians * 0.5f);
    halfWidth = halfHeight * GetAspect();
}

// The conversions work in the camera's own axes with the frustum's half extents rather than through
// inverted matrices: the same maths as the projection, without the round-off of a 4×4 inverse, so the
// centre of the screen maps exactly onto the forward axis.
Vector3 Camera::ViewportDepthToWorld(float vx, float vy, float depth) const {
    float halfWidth = 0, halfHeight = 0;
    HalfExtentsAtUnitDepth(halfWidth, halfHeight);
    Vector3 local{(vx * 2 - 1) * halfWidth * depth, (vy * 2 - 1) * halfHeight * depth, depth};
    const Transform* t = GetTransform();
    return t->GetPosition() + t->GetRotation() * local;
}

Vector3 Camera::WorldToViewportDepth(Vector3 world) const {
    const Transform* t = GetTransform();
    Vector3 local = Quaternion::Inverse(t->GetRotation()) * (world - t->GetPosition());
    if (local.z == 0) return {0.5f, 0.5f, 0};
    float halfWidth = 0, halfHeight = 0;
    HalfExtentsAtUnitDepth(halfWidth, halfHeight);
    return {(local.x / (halfWidth * local.z) + 1) * 0.5f, (local.y / (halfHeight * local.z) + 1) * 0.5f, local.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    auto width = static_cast<float>(std::max(GetPixelWidth(), 1));
    auto height = static_cast<float>(std::max(GetPixelHeight(), 1));
    return ViewportDepthToWorld(screen.x / width, screen.y / height, screen.z);
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    Vector3 viewport = WorldToViewportDepth(world);
    return {viewport.x * static_cast<float>(std::max(GetPixelWidth(), 1)),
            viewport.y * static_cast<float>(std::max(GetPixelHeight(), 1)), viewport.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
    return ViewportDepthToWorld(viewport.x, viewport.y, viewport.z);
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const { return WorldToViewportDepth(world); }

Ray Camera::ScreenPointToRay(Vector3 screen) const {
    auto width = static_cast<float>(std::max(GetPixelWidth(), 1));
    auto height = static_cast<float>(std::max(GetPixelHeight(), 1));
    float halfWidth = 0, halfHeight = 0;
    HalfExtentsAtUnitDepth(halfWidth, halfHeight);
    // Through the pixel at depth 1, so the direction is sound even with a near plane at 0.
    Vector3 local{(screen.x / width * 2 - 1) * halfWidth, (screen.y / height * 2 - 1) * halfHeight, 1};
    const Transform* t = GetTransform();
    Quaternion rotation = t->GetRotation();
    return {t->GetPosition() + rotation * (local * nearClipPlane), (rotation * local).Normalized()};
}

}  // namespace engine
