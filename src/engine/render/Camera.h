#pragma once
// A view into the scene: perspective projection, what the frame starts from (clear mode), which
// layers it draws and where (the screen or a render texture). Cameras draw in order of depth,
// lowest first.

#include <string>

#include "engine/content/FieldTraits.h"
#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/math/Color.h"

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
    /// Whether the camera also renders a depth texture that effects can read.
    bool depthTexture = false;

    /// The first enabled camera on an object tagged MAIN_CAMERA_TAG, searching the loaded scenes (and
    /// the objects kept across loads) in hierarchy order; nullptr when there is none. Walks the scene
    /// graph: callers that need it every frame keep a handle instead.
    static Camera* Main();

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
};

}  // namespace engine
