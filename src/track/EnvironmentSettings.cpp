/*
 * Pushes a level's look outwards on the first frame: fog into the global render settings, sky and
 * ambient light into the current renderer, then the camera template onto the main camera. The
 * steps pass no results to each other, so each can be run again alone. Start leaves lights
 * untouched; a caller hands ApplyLightSettings the light to change.
 */
#include "track/EnvironmentSettings.h"

#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"

// Out of line so the vtable lives in one object file.
EnvironmentSettings::~EnvironmentSettings() = default;

void EnvironmentSettings::Start() {
    ApplyFog();
    ApplySky();
    ApplyCameraSettings(nullptr);
}

void EnvironmentSettings::ApplyFog() {
    // Every value is written even with fog off or unused by the mode, so none lingers from an
    // earlier level.
    engine::RenderSettings::fog = fog;
    engine::RenderSettings::fogMode = fogMode;
    engine::RenderSettings::fogDensity = fogDensity;
    engine::RenderSettings::fogStartDistance = fogStart;
    engine::RenderSettings::fogEndDistance = fogEnd;
    engine::RenderSettings::fogColor = fogColor;
}

void EnvironmentSettings::ApplySky() {
    engine::Renderer* renderer = engine::Renderer::Current();
    if (!renderer) return;
    renderer->skyZenithColor = skyZenithColor;
    renderer->skyHorizonColor = skyHorizonColor;
    renderer->skyGroundColor = skyGroundColor;
    renderer->ambientLight = ambientLight;
}

void EnvironmentSettings::ApplyCameraSettings(engine::Camera* cam) {
    if (!overrideCanmeraSettings) return;
    // Searched afresh on each call, replacing whatever handle the content stored.
    cameraConfig = GetComponentInChildren<engine::Camera>(true);
    if (!cam) cam = engine::Camera::Main();
    engine::Camera* config = cameraConfig.Get();
    if (!config || !cam) return;
    // Position is copied in world space but rotation relative to the parent, so both cameras face
    // alike only under equally rotated parents. This must precede the listener loop, where
    // followers measure from the new placement.
    cam->GetTransform()->SetPosition(config->GetTransform()->GetPosition());
    cam->GetTransform()->SetLocalRotation(config->GetTransform()->GetLocalRotation());
    cam->clearFlags = config->clearFlags;
    cam->backgroundColor = config->backgroundColor;
    cam->fieldOfView = config->fieldOfView;
    cam->nearClipPlane = config->nearClipPlane;
    cam->farClipPlane = config->farClipPlane;
    // A follower measured its offset from the camera as the level first placed it; left alone it would
    // put the camera back there on its next frame.
    for (engine::Component* component : cam->GetGameObject()->GetComponents<engine::Component>())
        if (auto* listener = dynamic_cast<CameraPlacedListener*>(component)) listener->OnCameraPlaced();
}

void EnvironmentSettings::ApplyLightSettings(engine::Light* light) {
    if (!overrideLightSettings || !light) return;
    lightConfig = GetComponentInChildren<engine::Light>(true);
    engine::Light* config = lightConfig.Get();
    if (!config) return;
    light->GetTransform()->SetLocalRotation(config->GetTransform()->GetLocalRotation());
    light->color = config->color;
    light->intensity = config->intensity;
}
