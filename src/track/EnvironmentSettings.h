#pragma once
// The look of a level: global fog, the sky and ambient light, and optionally a camera and a light
// copied from templates placed below this object. Applied on its first frame.

#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Color.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"

/// A component on a camera that must hear when an environment has placed that camera anew (a
/// follower measures its offset again, or it would put the camera back on its next frame).
class CameraPlacedListener {
public:
    virtual ~CameraPlacedListener() = default;
    virtual void OnCameraPlaced() = 0;
};

class EnvironmentSettings : public engine::Component {
public:
    ~EnvironmentSettings() override;

    bool fog = false;
    engine::Color fogColor{0, 0, 0, 0};
    engine::FogMode fogMode = engine::FogMode::Linear;
    /// Distances where linear fog begins and where it is complete.
    float fogStart = 50;
    float fogEnd = 200;
    /// Density for the exponential modes.
    float fogDensity = 0.004f;
    /// Whether the camera template below this object is copied onto the camera.
    bool overrideCanmeraSettings = false;
    /// The camera template: the first camera below this object, found when applied.
    engine::Handle<engine::Camera> cameraConfig;
    /// Whether the light template below this object is copied onto a light.
    bool overrideLightSettings = false;
    /// The light template: the first light below this object, found when applied.
    engine::Handle<engine::Light> lightConfig;
    /// The sky of cameras that clear to Skybox: straight up, at eye level and below the horizon. The
    /// defaults are the renderer's own, so a level that sets none gets the plain sky back.
    engine::Color skyZenithColor{0.32f, 0.54f, 0.86f, 1};
    engine::Color skyHorizonColor{0.80f, 0.88f, 0.96f, 1};
    engine::Color skyGroundColor{0.42f, 0.40f, 0.38f, 1};
    /// Light every lit surface gets whichever way it faces.
    engine::Color ambientLight{0.42f, 0.42f, 0.46f, 1};

    /// ApplyFog, ApplySky, then ApplyCameraSettings onto the main camera.
    void Start() override;

    /// Writes the fog settings into the global render settings.
    void ApplyFog();
    /// Writes the sky colours and the ambient light into the world's renderer; nothing in a run
    /// without one (--headless).
    void ApplySky();
    /// When overrideCanmeraSettings: copies the camera template's world position, local rotation, clear
    /// mode, background colour, field of view and clip planes onto `cam` (null: the main camera), and
    /// has the camera's follower, if any, keep that placement's offset to its target. Nothing when
    /// either camera is missing.
    void ApplyCameraSettings(engine::Camera* cam);
    /// When overrideLightSettings: copies the light template's local rotation, colour and intensity onto
    /// `light`. Nothing when either light is missing.
    void ApplyLightSettings(engine::Light* light);

    static void Reflect(engine::TypeInfo<EnvironmentSettings>& t) {
        t.Field("fog", &EnvironmentSettings::fog)
            .Field("fogColor", &EnvironmentSettings::fogColor)
            .Field("fogMode", &EnvironmentSettings::fogMode)
            .Field("fogStart", &EnvironmentSettings::fogStart)
            .Field("fogEnd", &EnvironmentSettings::fogEnd)
            .Field("fogDensity", &EnvironmentSettings::fogDensity)
            .Field("overrideCanmeraSettings", &EnvironmentSettings::overrideCanmeraSettings)
            .Field("cameraConfig", &EnvironmentSettings::cameraConfig)
            .Field("overrideLightSettings", &EnvironmentSettings::overrideLightSettings)
            .Field("lightConfig", &EnvironmentSettings::lightConfig)
            .Field("skyZenithColor", &EnvironmentSettings::skyZenithColor)
            .Field("skyHorizonColor", &EnvironmentSettings::skyHorizonColor)
            .Field("skyGroundColor", &EnvironmentSettings::skyGroundColor)
            .Field("ambientLight", &EnvironmentSettings::ambientLight)
            .Method("Apply", &EnvironmentSettings::ApplyFog)
            .Method("ApplySky", &EnvironmentSettings::ApplySky);
    }
};
