/*
 * Checks how a level's environment component carries its fog, sky, camera and light values over to
 * the engine, and how a small helper makes a camera render depth. The fixture builds a main camera
 * and a settings object; a test then sets fields, adds a template child below the settings where
 * it needs one, and either runs a world frame or calls one of the Apply methods directly. Fog is
 * read back from the static RenderSettings, sky colours from the world's renderer, and the rest
 * from the camera or light that received the copy.
 */
#include <gtest/gtest.h>

#include "engine/log/Log.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "engine/render/RenderSettings.h"
#include "player/CameraController.h"
#include "track/EnableDepth.h"
#include "track/EnvironmentSettings.h"
#include "track/TrackFixture.h"

using engine::Camera;
using engine::Color;
using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;
using engine::Quaternion;
using engine::RenderSettings;
using engine::Vector3;

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr float kEps = 1e-4f;

struct EnvironmentSettingsTest : tracktest::TrackFixture {
    EnvironmentSettingsTest() {
        GameObject* cameraObject = GameObject::Create("Main Camera");
        // The tests that run a frame hand the settings no camera, so the tag is what marks this
        // one as the camera to change.
        cameraObject->SetTag(Camera::MAIN_CAMERA_TAG);
        mainCamera = cameraObject->AddComponent<Camera>();
        settingsObject = GameObject::Create("Environment");
        settings = settingsObject->AddComponent<EnvironmentSettings>();
    }

    /// A camera template below the settings, inactive like a designer would leave it.
    Camera* AddCameraTemplate() {
        GameObject* go = GameObject::Create("CameraConfig");
        go->SetParent(settingsObject, false);
        go->GetTransform()->SetLocalPosition(Vector3(0, 8, -12));
        go->GetTransform()->SetLocalRotation(Quaternion::Euler(20, 0, 0));
        // Switched off before its camera is added, so the template's camera is not live beside the
        // main one. The lookup therefore has to accept a component on an inactive child.
        go->SetActive(false);
        auto* config = go->AddComponent<Camera>();
        config->clearFlags = engine::CameraClearFlags::SolidColor;
        config->backgroundColor = Color(0.1f, 0.2f, 0.3f, 1);
        config->fieldOfView = 45;
        config->nearClipPlane = 0.5f;
        config->farClipPlane = 400;
        // Differs from the main camera's depth of 0, so a copy of this field would show up in the
        // first-frame test.
        config->depth = 7;
        return config;
    }

    Camera* mainCamera;
    GameObject* settingsObject;
    EnvironmentSettings* settings;
};

}  // namespace

TEST_F(EnvironmentSettingsTest, OnItsFirstFrameItAppliesFogAndTheCameraTemplateToTheMainCamera) {
    settings->fog = true;
    settings->fogColor = Color(0.2f, 0.4f, 0.6f, 1);
    settings->fogMode = engine::FogMode::Exponential;
    settings->fogStart = 5;
    settings->fogEnd = 80;
    settings->fogDensity = 0.02f;
    settings->overrideCanmeraSettings = true;
    // Moves the parent away from the origin, so that a copy of the template's local position could
    // not pass for its world position.
    settingsObject->GetTransform()->SetPosition(Vector3(0, 0, 100));
    Camera* config = AddCameraTemplate();

    world.Frame(kFrame);
    EXPECT_TRUE(RenderSettings::fog);
    EXPECT_EQ(RenderSettings::fogColor, Color(0.2f, 0.4f, 0.6f, 1));
    EXPECT_EQ(RenderSettings::fogMode, engine::FogMode::Exponential);
    EXPECT_FLOAT_EQ(RenderSettings::fogStartDistance, 5);
    EXPECT_FLOAT_EQ(RenderSettings::fogEndDistance, 80);
    EXPECT_FLOAT_EQ(RenderSettings::fogDensity, 0.02f);

    EXPECT_EQ(settings->cameraConfig.Get(), config);
    const engine::Transform* placed = mainCamera->GetTransform();
    // The template sits at local (0, 8, -12) below settings at (0, 0, 100), which gives (0, 8, 88)
    // in the world.
    EXPECT_VEC_NEAR(placed->GetPosition(), Vector3(0, 8, 88), kEps);
    EXPECT_SAME_ROTATION(placed->GetLocalRotation(), Quaternion::Euler(20, 0, 0), 0.01f);
    EXPECT_EQ(mainCamera->clearFlags, engine::CameraClearFlags::SolidColor);
    EXPECT_EQ(mainCamera->backgroundColor, Color(0.1f, 0.2f, 0.3f, 1));
    EXPECT_FLOAT_EQ(mainCamera->fieldOfView, 45);
    EXPECT_FLOAT_EQ(mainCamera->nearClipPlane, 0.5f);
    EXPECT_FLOAT_EQ(mainCamera->farClipPlane, 400);
    EXPECT_FLOAT_EQ(mainCamera->depth, 0);  // not among the copied settings
}

// The follower takes its offset from where the camera stands, so the template must be applied
// before the follower's first update. In the other order the offset would come from the level's
// placement, (0, 3, -5), and the template's place would be lost.
TEST_F(EnvironmentSettingsTest, AFollowingCameraKeepsTheTemplatesPlacementFromItsFirstFrameOn) {
    GameObject* character = GameObject::Create("Character");
    character->GetTransform()->SetPosition(Vector3(0, 0, 100));
    mainCamera->GetTransform()->SetPosition(Vector3(0, 3, 95));  // where the level placed it
    auto* follow = mainCamera->GetGameObject()->AddComponent<CameraController>();
    follow->SetTarget(character);
    settings->overrideCanmeraSettings = true;
    settingsObject->GetTransform()->SetPosition(Vector3(0, 0, 100));
    AddCameraTemplate();

    world.Frame(kFrame);
    EXPECT_VEC_NEAR(mainCamera->GetTransform()->GetPosition(), Vector3(0, 8, 88), kEps)
        << "the follower's first frame keeps the template's place";
    // Camera (0, 8, 88) minus character (0, 0, 100).
    EXPECT_VEC_NEAR(follow->offset, Vector3(0, 8, -12), kEps);
    // Moving the character in both y and z shows that the whole offset is kept: (0, 1, 110) + (0,
    // 8, -12) = (0, 9, 98).
    character->GetTransform()->SetPosition(Vector3(0, 1, 110));
    world.Frame(kFrame);
    EXPECT_VEC_NEAR(mainCamera->GetTransform()->GetPosition(), Vector3(0, 9, 98), kEps);
}

TEST_F(EnvironmentSettingsTest, CameraIsLeftAloneWithoutATemplateOrWithTheOverrideOff) {
    mainCamera->GetTransform()->SetPosition(Vector3(1, 2, 3));
    // A field of view of 60 and a skybox background are what a new camera has here; the template
    // would turn them into 45 and a solid colour.
    auto untouched = [&] {
        EXPECT_EQ(mainCamera->GetTransform()->GetPosition(), Vector3(1, 2, 3));
        EXPECT_FLOAT_EQ(mainCamera->fieldOfView, 60);
        EXPECT_EQ(mainCamera->clearFlags, engine::CameraClearFlags::Skybox);
    };
    settings->overrideCanmeraSettings = true;
    settings->ApplyCameraSettings(nullptr);
    untouched();

    AddCameraTemplate();
    // Now a template exists and a camera is passed, so the switch alone has to stop the copy.
    settings->overrideCanmeraSettings = false;
    settings->ApplyCameraSettings(mainCamera);
    untouched();
    // With the override off the template is not even looked up, so the reference stays empty.
    EXPECT_EQ(settings->cameraConfig.Get(), nullptr);
}

// The three calls before the template exists must leave the light white and must not crash on a
// null light. They must not settle the lookup either: the template is added afterwards and the
// next call has to find it.
TEST_F(EnvironmentSettingsTest, LightTemplateIsCopiedOnlyWhenAskedForAndPresent) {
    GameObject* sunObject = GameObject::Create("Sun");
    auto* sun = sunObject->AddComponent<engine::Light>();
    settings->ApplyLightSettings(sun);  // override off
    settings->overrideLightSettings = true;
    settings->ApplyLightSettings(sun);  // no template
    settings->ApplyLightSettings(nullptr);
    EXPECT_EQ(sun->color, Color::White());

    GameObject* configObject = GameObject::Create("LightConfig");
    configObject->SetParent(settingsObject, false);
    configObject->GetTransform()->SetLocalRotation(Quaternion::Euler(50, -30, 0));
    auto* config = configObject->AddComponent<engine::Light>();
    config->color = Color(1, 0.9f, 0.8f, 1);
    config->intensity = 1.4f;
    settings->ApplyLightSettings(sun);
    EXPECT_EQ(settings->lightConfig.Get(), config);
    EXPECT_EQ(sun->color, Color(1, 0.9f, 0.8f, 1));
    EXPECT_FLOAT_EQ(sun->intensity, 1.4f);
    EXPECT_SAME_ROTATION(sunObject->GetTransform()->GetLocalRotation(), Quaternion::Euler(50, -30, 0), 0.01f);
}

TEST_F(EnvironmentSettingsTest, SkyAndAmbientGoToTheRendererAndTheDefaultsAreTheRenderersOwn) {
    settings->ApplySky();  // no renderer (a headless run): nothing to write, nothing to break

    // A level without sky settings must put back the sky an earlier level changed.
    const engine::Renderer fresh;
    // A new renderer is the reference, so a changed default on one side without the other fails
    // here.
    EXPECT_EQ(settings->skyZenithColor, fresh.skyZenithColor);
    EXPECT_EQ(settings->skyHorizonColor, fresh.skyHorizonColor);
    EXPECT_EQ(settings->skyGroundColor, fresh.skyGroundColor);
    EXPECT_EQ(settings->ambientLight, fresh.ambientLight);

    // Added only now, because the first ApplySky call needs a world without a renderer.
    auto& renderer = world.GetOrAddSubsystem<engine::Renderer>();
    // Four different colours, so that two swapped fields would be noticed.
    settings->skyZenithColor = Color(0.1f, 0.2f, 0.3f, 1);
    settings->skyHorizonColor = Color(0.4f, 0.5f, 0.6f, 1);
    settings->skyGroundColor = Color(0.7f, 0.8f, 0.9f, 1);
    settings->ambientLight = Color(0.3f, 0.2f, 0.1f, 1);
    settings->ApplySky();
    EXPECT_EQ(renderer.skyZenithColor, Color(0.1f, 0.2f, 0.3f, 1));
    EXPECT_EQ(renderer.skyHorizonColor, Color(0.4f, 0.5f, 0.6f, 1));
    EXPECT_EQ(renderer.skyGroundColor, Color(0.7f, 0.8f, 0.9f, 1));
    EXPECT_EQ(renderer.ambientLight, Color(0.3f, 0.2f, 0.1f, 1));
}

TEST_F(EnvironmentSettingsTest, EnableDepthSwitchesItsCameraToRenderADepthTexture) {
    auto* enable = mainCamera->GetGameObject()->AddComponent<EnableDepth>();
    GameObject* bare = GameObject::Create("NoCamera");
    bare->AddComponent<EnableDepth>();
    // Must exist before the frame, since the warning for the object without a camera is written
    // while the frame runs.
    LogCapture capture;
    world.Frame(kFrame);
    EXPECT_EQ(enable->cam.Get(), mainCamera);
    EXPECT_TRUE(mainCamera->depthTexture);
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "EnableDepth on 'NoCamera' has no Camera"));
}
