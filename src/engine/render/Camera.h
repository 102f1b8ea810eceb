#pragma once
// A view into the scene: perspective projection, what the frame starts from (clear mode), which
// layers it draws and where (the screen or a render texture). Cameras draw in order of depth,
// lowest first.
//
// Spaces, as the conversions below use them:
//   world   y up, +z forward (Vector3.h).
//   camera  the camera looks along its object's +z (Transform::Forward), +x to its right, +y up. The
//           view matrix (GetWorldToCameraMatrix) maps into the right-handed space GL expects, which
//           looks down −z: a point `d` units in front of the camera has view z = −d. The conversions
//           speak of that d as the point's *depth* and it is positive in front.
//   clip    GetProjectionMatrix: OpenGL clip space, depth −1 at the near plane and +1 at the far one.
//   screen  pixels of the camera's target, (0, 0) at the bottom-left corner, (pixelWidth, pixelHeight)
//           at the top-right; z is the depth in world units.
//   viewport  the same with (0, 0)–(1, 1) for the whole target.
// The camera's own scale is ignored: only its world position and rotation place the view.

#include <string>

#include "engine/content/FieldTraits.h"
#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector3.h"

namespace engine {

/// What a camera's frame starts from.
enum class CameraClearFlags {
    /// The sky colour behind everything (depth cleared).
    Skybox = 1,
    /// backgroundColor (depth cleared).
    SolidColor = 2,
    /// Only depth cleared: draws over the cameras before it.
    Depth = 3,
    /// Nothing cleared.
    Nothing = 4,
};

inline EnumNames<CameraClearFlags> ReflectEnum(CameraClearFlags*) {
    return {{"Skybox", CameraClearFlags::Skybox},
            {"SolidColor", CameraClearFlags::SolidColor},
            {"Depth", CameraClearFlags::Depth},
            {"Nothing", CameraClearFlags::Nothing}};
}

/// A half-line in world space, as ScreenPointToRay gives it and ray queries take it.
struct Ray {
    Vector3 origin;
    /// Unit length.
    Vector3 direction = Vector3::Forward();

    /// The point `distance` world units along the ray.
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera final : public Component {
public:
    ~Camera() override;

    /// The tag that marks the scene's main camera.
    static constexpr const char* MAIN_CAMERA_TAG = "MainCamera";

    /// Vertical field of view, in degrees.
    float fieldOfView = 60;
    /// Distances of the near and far clip planes from the camera, in world units.
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    /// The clear colour for SolidColor.
    Color backgroundColor{0.19215687f, 0.3019608f, 0.4745098f, 0};
    /// Draw order among cameras: lower depths draw first.
    float depth = 0;
    /// Bit n set: objects on layer n are drawn. All layers by default.
    int cullingMask = -1;
    /// Name of the render texture to draw into; empty draws to the screen.
    std::string targetTexture;
    /// Whether the renderer keeps a depth texture of this camera's pass: its target's depth once the
    /// opaque geometry is drawn, before transparent surfaces (which write no depth). Read back with
    /// Renderer::ReadDepthTexture as linear depths; switching it off frees the texture. Off costs nothing.
    bool depthTexture = false;
    /// Moves what the camera draws from, in the camera's own axes (metres), without moving its object:
    /// a shake that nothing reading transforms (physics, run reports) sees. Code only, not content;
    /// the screen conversions below leave it out, so a tap lands where the unshaken view has it.
    Vector3 viewOffset;

    /// The first enabled camera on an object tagged MAIN_CAMERA_TAG, searching the loaded scenes (and
    /// the objects kept across loads) in hierarchy order; nullptr when there is none. Walks the scene
    /// graph: callers that need it every frame keep a handle instead.
    static Camera* Main();

    // --- Target size ---------------------------------------------------------------------------
    /// Size in pixels of what the camera draws into: the render texture's size once the renderer has
    /// reported it (SetTargetPixelSize) while targetTexture is set, the screen's otherwise.
    int GetPixelWidth() const;
    int GetPixelHeight() const;
    /// Width / height of the target. A target without area (a minimised window) counts as 1 pixel
    /// along the empty side, so the matrices and conversions stay finite.
    float GetAspect() const;
    /// The renderer tells the camera the size of the render texture it created for targetTexture;
    /// 0 × 0 (the default) means unknown, and the screen's size is used.
    void SetTargetPixelSize(int width, int height);

    // --- Matrices ------------------------------------------------------------------------------
    /// Perspective from fieldOfView, GetAspect(), nearClipPlane and farClipPlane, into GL clip space.
    Matrix4x4 GetProjectionMatrix() const;
    /// World → camera (view) space: GL's −z forward, so depth d in front gives view z = −d.
    Matrix4x4 GetWorldToCameraMatrix() const;
    /// Camera (view) space → world: the inverse of GetWorldToCameraMatrix.
    Matrix4x4 GetCameraToWorldMatrix() const;
    /// Where the camera draws from: its position moved by viewOffset.
    Vector3 GetViewPosition() const;

    // --- Conversions ---------------------------------------------------------------------------
    /// The world point under screen pixel (x, y) at depth z in front of the camera: with z = 5.5 the
    /// point on the plane 5.5 units ahead, parallel to the view, that the pixel shows.
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    /// Pixel position (x, y) of a world point and its depth z. Points behind the camera get a negative
    /// z (and x, y mirrored through the centre); a point at depth 0 has no pixel and answers the
    /// target's centre with z = 0. Callers that draw at the result check z > 0.
    Vector3 WorldToScreenPoint(Vector3 world) const;
    /// ScreenToWorldPoint with x, y as fractions of the target (0 to 1 from the bottom-left).
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    /// WorldToScreenPoint with x, y as fractions of the target.
    Vector3 WorldToViewportPoint(Vector3 world) const;
    /// The ray from the near clip plane through screen pixel (x, y) (z is ignored), pointing away
    /// from the camera: what a tap at that pixel touches.
    Ray ScreenPointToRay(Vector3 screen) const;

    static void Reflect(TypeInfo<Camera>& t) {
        t.Field("fieldOfView", &Camera::fieldOfView)
            .Field("nearClipPlane", &Camera::nearClipPlane)
            .Field("farClipPlane", &Camera::farClipPlane)
            .Field("clearFlags", &Camera::clearFlags)
            .Field("backgroundColor", &Camera::backgroundColor)
            .Field("depth", &Camera::depth)
            .Field("cullingMask", &Camera::cullingMask)
            .Field("targetTexture", &Camera::targetTexture)
            .Field("depthTexture", &Camera::depthTexture);
    }

private:
    /// Half the view's height and width on the plane one unit in front of the camera.
    void HalfExtentsAtUnitDepth(float& halfWidth, float& halfHeight) const;
    /// Viewport (x, y, depth) → world, the heart of the screen and viewport conversions.
    Vector3 ViewportDepthToWorld(float vx, float vy, float depth) const;
    /// World → viewport (x, y) and depth.
    Vector3 WorldToViewportDepth(Vector3 world) const;

    int targetWidth_ = 0;
    int targetHeight_ = 0;
};

}  // namespace engine
