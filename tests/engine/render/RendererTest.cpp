// The GL renderer, drawn for real into a small offscreen window (SDL's offscreen driver over Mesa): no
// display or GPU needed. A machine where that context cannot be made fails these tests rather than
// skipping them, since CI would otherwise stop checking what players see.

#include "engine/render/Renderer.h"

#include <gtest/gtest.h>
#include <unistd.h>  // mkdtemp

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/math/Quaternion.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Png.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/SkyGrid.h"
#include "engine/render/TextMesh.h"
#include "support/OffscreenGlTest.h"
#include "support/TempFolder.h"
#include "support/TestWorld.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

constexpr int WIDTH = 64;
constexpr int HEIGHT = 96;
constexpr double FRAME = 1.0 / 60.0;
const Color BACKGROUND{0.2f, 0.4f, 0.6f, 1};

/// A 2 × 2 square in the object's xy plane, its front facing −z (towards a camera behind it on −z),
/// with texture coordinates from (0, 0) at the bottom-left to (1, 1).
std::shared_ptr<Mesh> MakeQuad(bool withNormals = true) {
    auto mesh = std::make_shared<Mesh>();
    mesh->SetVertices({{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}});
    if (withNormals) mesh->SetNormals({{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}});
    mesh->SetUV({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    mesh->SetSubMeshCount(1);
    mesh->SetTriangles({0, 1, 2, 0, 2, 3}, 0);
    mesh->RecalculateBounds();
    return mesh;
}

Color32 Rgb(Color c) { return c.ToColor32(); }

/// Whether two pixels agree to within `tolerance` on each colour channel (alpha is ignored).
::testing::AssertionResult Near(Color32 actual, Color32 expected, int tolerance) {
    auto off = [&](int a, int b) { return std::abs(a - b) > tolerance; };
    if (off(actual.r, expected.r) || off(actual.g, expected.g) || off(actual.b, expected.b))
        return ::testing::AssertionFailure() << "pixel (" << int(actual.r) << ", " << int(actual.g) << ", "
                                             << int(actual.b) << ") is not within " << tolerance << " of ("
                                             << int(expected.r) << ", " << int(expected.g) << ", " << int(expected.b)
                                             << ")";
    return ::testing::AssertionSuccess();
}

class RendererTest : public testsupport::OffscreenGlTest<WIDTH, HEIGHT> {
protected:
    void SetUp() override {
        OffscreenGlTest::SetUp();
        if (HasFatalFailure()) return;
        world = std::make_unique<test::TestWorld>();
        renderer = &world->GetOrAddSubsystem<Renderer>();
    }
    void TearDown() override { world.reset(); }

    /// A camera at `position` looking down +z, clearing to BACKGROUND.
    Camera* AddCamera(Vector3 position = {0, 0, -5}, const char* name = "Camera") {
        GameObject* go = GameObject::Create(name);
        go->GetTransform()->SetPosition(position);
        auto* camera = go->AddComponent<Camera>();
        camera->clearFlags = CameraClearFlags::SolidColor;
        camera->backgroundColor = BACKGROUND;
        return camera;
    }

    /// A directional light shining along +z, straight onto quads that face the camera.
    Light* AddLight(float intensity = 1) {
        auto* light = GameObject::Create("Sun")->AddComponent<Light>();
        light->intensity = intensity;
        return light;
    }

    /// A quad with one material of `color` at `position`.
    MeshRenderer* AddQuad(Vector3 position, Color color, std::shared_ptr<Mesh> mesh = MakeQuad()) {
        GameObject* go = GameObject::Create("Quad");
        go->GetTransform()->SetPosition(position);
        go->AddComponent<MeshFilter>()->mesh = std::move(mesh);
        auto* renderer = go->AddComponent<MeshRenderer>();
        auto material = std::make_shared<Material>();
        material->color = color;
        renderer->materials.push_back(material);
        return renderer;
    }

    /// Makes a lit surface show exactly its albedo: full ambient light, no sun.
    void LightByAmbientOnly() {
        AddLight(0);
        renderer->ambientLight = Color::White();
    }

    Texture2D Draw() {
        world->Frame(FRAME);
        return renderer->ReadScreenPixels();
    }

    static Color32 Centre(const Texture2D& picture) { return picture.GetPixel(WIDTH / 2, HEIGHT / 2); }

    std::unique_ptr<test::TestWorld> world;
    Renderer* renderer = nullptr;
};

TEST_F(RendererTest, ClearsToTheBackgroundAndDrawsALitMeshInFront) {
    AddCamera();
    AddLight();
    renderer->ambientLight = Color::Black();
    AddQuad({0, 0, 0}, {0.8f, 0.1f, 0.1f, 1});

    Texture2D picture = Draw();
    ASSERT_EQ(picture.Width(), WIDTH);
    ASSERT_EQ(picture.Height(), HEIGHT);
    EXPECT_TRUE(Near(picture.GetPixel(0, 0), Rgb(BACKGROUND), 1));
    EXPECT_TRUE(Near(picture.GetPixel(WIDTH - 1, HEIGHT - 1), Rgb(BACKGROUND), 1));
    // Facing the light squarely, with no ambient term: exactly the material colour.
    EXPECT_TRUE(Near(Centre(picture), Rgb({0.8f, 0.1f, 0.1f}), 2));
    EXPECT_EQ(renderer->GetDrawCallCount(), 1);
    EXPECT_EQ(renderer->GetTriangleCount(), 2);
}

TEST_F(RendererTest, LightingFollowsTheLightAndMeshesWithoutNormalsAreLitPerFace) {
    struct Case {
        const char* what;
        bool normals;
        Vector3 lightEuler;
        float expectedLit;  // fraction of the material colour
    };
    const Case cases[] = {
        {"head on, with normals", true, {0, 0, 0}, 1},
        {"head on, per face", false, {0, 0, 0}, 1},
        {"60 degrees off, with normals", true, {0, 60, 0}, 0.5f},
        {"60 degrees off, per face", false, {0, 60, 0}, 0.5f},
        {"from behind", true, {0, 180, 0}, 0},
        {"from behind, per face", false, {0, 180, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        AddCamera();
        AddLight()->GetTransform()->SetEulerAngles(c.lightEuler);
        renderer->ambientLight = Color::Black();
        AddQuad({0, 0, 0}, Color::White(), MakeQuad(c.normals));
        const uint8_t expected = Color(c.expectedLit, 0, 0).ToColor32().r;
        EXPECT_TRUE(Near(Centre(Draw()), {expected, expected, expected}, 3));
    }
}

TEST_F(RendererTest, BackFacesAreCulledUnlessAMirroringScaleTurnsThemOver) {
    AddCamera();
    LightByAmbientOnly();
    MeshRenderer* quad = AddQuad({0, 0, 0}, Color::Red());
    Transform* transform = quad->GetTransform();

    transform->SetEulerAngles({0, 180, 0});
    EXPECT_TRUE(Near(Centre(Draw()), Rgb(BACKGROUND), 1)) << "a quad seen from behind";

    transform->SetEulerAngles({0, 0, 0});
    transform->SetLocalScale({-1, 1, 1});
    EXPECT_TRUE(Near(Centre(Draw()), Rgb(Color::Red()), 1)) << "a mirrored quad facing the camera";
}

TEST_F(RendererTest, FogBlendsByDistanceInEveryMode) {
    struct Case {
        const char* what;
        FogMode mode;
        float density, start, end;
        float visibility;  // at distance 10
    };
    const Case cases[] = {
        {"linear, halfway", FogMode::Linear, 0, 0, 20, 0.5f},
        {"linear, before the start", FogMode::Linear, 0, 12, 30, 1},
        {"linear, past the end", FogMode::Linear, 0, 2, 8, 0},
        {"exponential", FogMode::Exponential, 0.05f, 0, 0, std::exp(-0.5f)},
        {"exponential squared", FogMode::ExponentialSquared, 0.05f, 0, 0, std::exp(-0.25f)},
    };
    const Color albedo{0.9f, 0.2f, 0.1f, 1};
    const Color fogColor{0.1f, 0.3f, 0.9f, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        // The quad is 10 away: a narrow view, so its middle pixel is that far to well within a percent.
        AddCamera({0, 0, -10})->fieldOfView = 20;
        LightByAmbientOnly();
        AddQuad({0, 0, 0}, albedo);
        RenderSettings::fog = true;
        RenderSettings::fogMode = c.mode;
        RenderSettings::fogColor = fogColor;
        RenderSettings::fogDensity = c.density;
        RenderSettings::fogStartDistance = c.start;
        RenderSettings::fogEndDistance = c.end;
        Texture2D picture = Draw();
        EXPECT_TRUE(Near(Centre(picture), Rgb(Color::Lerp(fogColor, albedo, c.visibility)), 3));
        // Fog colours what is drawn, not the cleared background.
        EXPECT_TRUE(Near(picture.GetPixel(0, 0), Rgb(BACKGROUND), 1));
    }
}

TEST_F(RendererTest, FogOffLeavesFarObjectsTheirColour) {
    AddCamera({0, 0, -200});
    LightByAmbientOnly();
    AddQuad({0, 0, 0}, Color::Green())->GetTransform()->SetLocalScale({40, 40, 1});
    RenderSettings::fog = false;
    RenderSettings::fogMode = FogMode::Exponential;
    RenderSettings::fogDensity = 1;
    EXPECT_TRUE(Near(Centre(Draw()), Rgb(Color::Green()), 1));
}

TEST_F(RendererTest, CamerasDrawByDepthEachOnlyItsLayers) {
    // Added in the opposite order to their depths: the overlay must still draw last.
    Camera* overlay = AddCamera({0, 0, -5}, "Overlay");
    overlay->depth = 1;
    overlay->clearFlags = CameraClearFlags::Depth;
    overlay->cullingMask = 1 << 5;
    Camera* main = AddCamera({0, 0, -5}, "Main");
    main->cullingMask = ~(1 << 5);
    LightByAmbientOnly();
    // The overlay's quad is behind the scene's, yet shows over it: the overlay cleared depth first.
    AddQuad({0, 0, 0}, Color::Red());
    MeshRenderer* ui = AddQuad({0, 0, 5}, Color::Blue());
    ui->GetGameObject()->SetLayer(5);
    ui->GetTransform()->SetLocalScale({0.3f, 0.3f, 1});

    Texture2D picture = Draw();
    EXPECT_TRUE(Near(Centre(picture), Rgb(Color::Blue()), 1));
    EXPECT_TRUE(Near(picture.GetPixel(WIDTH / 2, HEIGHT / 2 + 12), Rgb(Color::Red()), 1));

    // Without layer 5 anywhere, the blue quad is not drawn at all.
    overlay->cullingMask = 0;
    EXPECT_TRUE(Near(Centre(Draw()), Rgb(Color::Red()), 1));
}

TEST_F(RendererTest, DisabledRenderersCamerasAndMissingMaterialsDrawNothing) {
    Camera* camera = AddCamera();
    LightByAmbientOnly();
    MeshRenderer* quad = AddQuad({0, 0, 0}, Color::Red());

    quad->SetEnabled(false);
    EXPECT_TRUE(Near(Centre(Draw()), Rgb(BACKGROUND), 1));
    quad->SetEnabled(true);
    quad->materials[0] = nullptr;
    EXPECT_TRUE(Near(Centre(Draw()), Rgb(BACKGROUND), 1));
    EXPECT_EQ(renderer->GetDrawCallCount(), 0);

    // With no camera the screen is black, not left as the last frame had it.
    camera->SetEnabled(false);
    EXPECT_TRUE(Near(Centre(Draw()), {0, 0, 0}, 0));
    EXPECT_EQ(renderer->GetDrawCallCount(), 0);
}

TEST_F(RendererTest, WhatTheCameraCannotSeeIsNotDrawn) {
    AddCamera();
    LightByAmbientOnly();
    AddQuad({0, 0, -10}, Color::Red());   // behind the camera
    AddQuad({40, 0, 0}, Color::Red());    // far beside the view
    AddQuad({0, 0, 5000}, Color::Red());  // beyond the far plane
    Draw();
    EXPECT_EQ(renderer->GetDrawCallCount(), 0);

    // A quad whose centre is off to the side but whose edge reaches into the view is drawn, and so
    // is a mesh whose bounds were never fitted.
    MeshRenderer* wide = AddQuad({0, 0, 0}, Color::Green());
    wide->GetTransform()->SetPosition({12, 0, 0});
    wide->GetTransform()->SetLocalScale({13, 1, 1});
    auto unfitted = std::make_shared<Mesh>();
    unfitted->SetVertices({{9, -1, 0}, {9, 1, 0}, {11, 1, 0}, {11, -1, 0}});
    unfitted->SetSubMeshCount(1);
    unfitted->SetTriangles({0, 1, 2, 0, 2, 3}, 0);
    AddQuad({-10, 0, 0}, Color::Blue(), unfitted);
    Draw();
    EXPECT_EQ(renderer->GetDrawCallCount(), 2);
}

TEST_F(RendererTest, TransparentMaterialsBlendOverOpaqueOnesWhateverTheirOrder) {
    AddCamera();
    LightByAmbientOnly();
    // Nearer and first in the hierarchy, so only drawing it after the opaque quad blends it.
    MeshRenderer* glass = AddQuad({0, 0, -1}, {1, 1, 1, 0.5f});
    glass->materials[0]->transparent = true;
    AddQuad({0, 0, 0}, Color::Red());
    EXPECT_TRUE(Near(Centre(Draw()), {255, 128, 128}, 2));

    // Two panes: the farther one is drawn first, so the nearer one's colour dominates.
    MeshRenderer* blue = AddQuad({0, 0, -2}, {0, 0, 1, 0.5f});
    blue->materials[0]->transparent = true;
    glass->materials[0]->color = {0, 1, 0, 0.5f};
    // Red, then green over it, then blue over that.
    EXPECT_TRUE(Near(Centre(Draw()), {64, 64, 128}, 2));
}

TEST_F(RendererTest, SubMeshesDrawWithTheirOwnMaterials) {
    AddCamera();
    LightByAmbientOnly();
    auto mesh = MakeQuad();
    mesh->SetSubMeshCount(2);
    mesh->SetTriangles({0, 1, 2}, 0);  // upper-left half
    mesh->SetTriangles({0, 2, 3}, 1);  // lower-right half
    MeshRenderer* quad = AddQuad({0, 0, 0}, Color::Red(), mesh);
    auto second = std::make_shared<Material>();
    second->color = Color::Green();
    quad->materials.push_back(second);

    Texture2D picture = Draw();
    EXPECT_TRUE(Near(picture.GetPixel(WIDTH / 2 - 6, HEIGHT / 2 + 6), Rgb(Color::Red()), 1));
    EXPECT_TRUE(Near(picture.GetPixel(WIDTH / 2 + 6, HEIGHT / 2 - 6), Rgb(Color::Green()), 1));
    EXPECT_EQ(renderer->GetDrawCallCount(), 2);
}

TEST_F(RendererTest, AParticleBurstDrawsAsOneBlendedMeshWhileItLivesAndNotOutOfView) {
    AddCamera();
    auto burst = [](Vector3 position, int count) {
        GameObject* go = GameObject::Create("Burst");
        go->GetTransform()->SetPosition(position);
        auto* emitter = go->AddComponent<ParticleSystem>();
        emitter->burst = count;
        emitter->speed = 0;
        emitter->startSize = emitter->endSize = 1.5f;
        emitter->startColor = emitter->endColor = {1, 0, 0, 1};
        emitter->lifetime = 0.1f;
        emitter->Play();
        return emitter;
    };
    ParticleSystem* inView = burst({0, 0, 0}, 1);
    ParticleSystem* behind = burst({0, 0, -20}, 20);  // behind the camera
    ASSERT_EQ(renderer->GetParticleSystemCount(), 2u);

    Texture2D picture = Draw();
    EXPECT_EQ(renderer->GetDrawCallCount(), 1);
    // A blob: red at its centre, fading over the background towards its rim, and the background
    // wherever it does not reach.
    EXPECT_TRUE(Near(Centre(picture), Rgb({1, 0, 0, 1}), 24));
    const Color32 rim = picture.GetPixel(WIDTH / 2 + 8, HEIGHT / 2);
    EXPECT_GT(rim.r, Rgb(BACKGROUND).r + 20);
    EXPECT_LT(rim.r, 250);
    EXPECT_TRUE(Near(picture.GetPixel(1, 1), Rgb(BACKGROUND), 1));

    // Past their lifetime (six frames of 1/60 s) nothing is left to draw.
    for (int i = 0; i < 6; ++i) picture = Draw();
    EXPECT_EQ(renderer->GetDrawCallCount(), 0);
    EXPECT_TRUE(Near(Centre(picture), Rgb(BACKGROUND), 1));

    // Hidden emitters leave the renderer; a destroyed one too, so no pointer outlives it.
    inView->GetGameObject()->SetActive(false);
    Destroy(behind->GetGameObject());
    Draw();
    EXPECT_EQ(renderer->GetParticleSystemCount(), 0u);
}

TEST_F(RendererTest, SkyboxClearsToTheSkyGradient) {
    Camera* camera = AddCamera();
    camera->clearFlags = CameraClearFlags::Skybox;
    renderer->skyZenithColor = {0, 0, 1, 1};
    renderer->skyHorizonColor = {1, 1, 1, 1};
    renderer->skyGroundColor = {0, 0.5f, 0, 1};

    Texture2D picture = Draw();
    const Color32 top = picture.GetPixel(WIDTH / 2, HEIGHT - 1);
    const Color32 middle = picture.GetPixel(WIDTH / 2, HEIGHT / 2);
    // Looking level: the horizon across the middle, the zenith's blue overhead, the ground below.
    EXPECT_TRUE(Near(middle, {255, 255, 255}, 12));
    EXPECT_LT(top.r, 40);
    EXPECT_GT(top.b, 240);
    EXPECT_TRUE(Near(picture.GetPixel(WIDTH / 2, 0), {0, 128, 0}, 2));
}

TEST_F(RendererTest, TheSkysFlatPartsComeWithTheClearAndThePictureIsTheWholeSkysWhereverTheCameraLooks) {
    struct Case {
        const char* what;
        Vector3 euler;
        bool someFlat;
    };
    const Case cases[] = {
        {"level", {0, 0, 0}, true},
        {"pitched down: most of the sky is the flat ground", {50, 0, 0}, true},
        {"pitched up: most of it is the flat zenith", {-60, 0, 0}, true},
        {"rolled and turned: flat and graded cells side by side", {10, 40, 35}, true},
        {"straight down: all of it is flat", {90, 0, 0}, true},
        {"a narrow view along the horizon: nothing is flat", {0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Camera* camera = AddCamera();
        if (!c.someFlat) camera->fieldOfView = 4;
        renderer->skyZenithColor = {0, 0, 1, 1};
        renderer->skyHorizonColor = {1, 1, 1, 1};
        renderer->skyGroundColor = {0, 0.5f, 0, 1};
        // A quad in the view and a transparent one over the sky: the clear must stay under both.
        AddQuad(camera->GetTransform()->GetPosition() + Quaternion::Euler(c.euler) * Vector3(0.5f, 0.5f, 6),
                {0.9f, 0.2f, 0.1f, 1})
            ->GetTransform()
            ->SetRotation(Quaternion::Euler(c.euler));
        MeshRenderer* glass = AddQuad(
            camera->GetTransform()->GetPosition() + Quaternion::Euler(c.euler) * Vector3(-1, -1, 8), {0.2f, 0.2f, 0.9f, 0.5f});
        glass->GetTransform()->SetRotation(Quaternion::Euler(c.euler));
        glass->materials[0]->transparent = true;
        camera->GetTransform()->SetRotation(Quaternion::Euler(c.euler));

        // Whatever the sky left out would still show the previous frame's magenta.
        camera->backgroundColor = {1, 0, 1, 1};
        Draw();
        camera->clearFlags = CameraClearFlags::Skybox;
        renderer->skyFlatByClear = false;
        const Texture2D whole = Draw();
        const int64_t wholeTriangles = renderer->GetTriangleCount();
        renderer->skyFlatByClear = true;
        const Texture2D planned = Draw();

        int differing = 0;
        for (int y = 0; y < HEIGHT; ++y)
            for (int x = 0; x < WIDTH; ++x)
                if (!Near(planned.GetPixel(x, y), whole.GetPixel(x, y), 1)) ++differing;
        EXPECT_EQ(differing, 0);
        if (c.someFlat)
            EXPECT_LT(renderer->GetTriangleCount(), wholeTriangles);
        else
            EXPECT_EQ(renderer->GetTriangleCount(), wholeTriangles);
    }
}

TEST_F(RendererTest, ACameraWithATargetTextureDrawsIntoItNotOnTheScreen) {
    AddCamera()->cullingMask = ~(1 << 6);
    Camera* preview = AddCamera({0, 0, -5}, "Preview");
    preview->targetTexture = "Preview";
    preview->backgroundColor = Color::Black();
    preview->cullingMask = 1 << 6;
    LightByAmbientOnly();
    AddQuad({0, 0, 0}, Color::Yellow())->GetGameObject()->SetLayer(6);
    renderer->CreateRenderTexture("Preview", 32, 40);

    Texture2D screen = Draw();
    EXPECT_TRUE(Near(Centre(screen), Rgb(BACKGROUND), 1));
    Texture2D preview32 = renderer->ReadRenderTexture("Preview");
    ASSERT_EQ(preview32.Width(), 32);
    ASSERT_EQ(preview32.Height(), 40);
    EXPECT_TRUE(Near(preview32.GetPixel(16, 20), Rgb(Color::Yellow()), 1));
    EXPECT_TRUE(Near(preview32.GetPixel(0, 0), {0, 0, 0}, 1));
    EXPECT_TRUE(renderer->ReadRenderTexture("NoSuchTexture").Empty());

    // A material may show the render texture: the screen's quad shows the preview's yellow middle.
    MeshRenderer* frame = AddQuad({0, 0, 0}, Color::White());
    frame->materials[0]->texture = "Preview";
    frame->GetTransform()->SetLocalScale({0.2f, 0.2f, 1});
    EXPECT_TRUE(Near(Centre(Draw()), Rgb(Color::Yellow()), 2));
}

TEST_F(RendererTest, MaterialTexturesLoadFromContentPicturesAndAMissingOneDrawsWhite) {
    const testsupport::TempFolder content("fr-render-test");
    fs::create_directories(content / "Textures");
    // Left half magenta, right half cyan, so the picture's orientation shows too.
    Texture2D picture(8, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 8; ++x) picture.SetPixel(x, y, x < 4 ? Color32(255, 0, 255) : Color32(0, 255, 255));
    ASSERT_TRUE(Png::Write(content / "Textures" / "Split.png", picture));
    Resources::SetRoot(content.Path());

    AddCamera();
    LightByAmbientOnly();
    MeshRenderer* quad = AddQuad({0, 0, 0}, Color::White());
    quad->materials[0]->texture = "Textures/Split";
    Texture2D drawn = Draw();
    EXPECT_TRUE(Near(drawn.GetPixel(WIDTH / 2 - 8, HEIGHT / 2), {255, 0, 255}, 2));
    EXPECT_TRUE(Near(drawn.GetPixel(WIDTH / 2 + 8, HEIGHT / 2), {0, 255, 255}, 2));

    quad->materials[0]->texture = "Textures/Missing";
    quad->materials[0]->color = Color::Red();
    {
        LogCapture capture;
        EXPECT_TRUE(Near(Centre(Draw()), Rgb(Color::Red()), 1));
        Draw();
        EXPECT_EQ(capture.CountLevel(LogLevel::Warning), 1u) << "one warning, not one a frame";
        EXPECT_TRUE(capture.Contains(LogLevel::Warning, "Textures/Missing"));
    }
}

TEST_F(RendererTest, ChangedMeshesAreUploadedAgainAndFreedMeshesReleased) {
    AddCamera();
    LightByAmbientOnly();
    auto mesh = MakeQuad();
    MeshRenderer* quad = AddQuad({0, 0, 0}, Color::Red(), mesh);
    EXPECT_TRUE(Near(Centre(Draw()), Rgb(Color::Red()), 1));
    EXPECT_EQ(renderer->GetUploadedMeshCount(), 1u);

    // Moved aside within the same mesh object: the new vertices must reach the GPU.
    mesh->SetVertices({{2, -1, 0}, {2, 1, 0}, {4, 1, 0}, {4, -1, 0}});
    EXPECT_TRUE(Near(Centre(Draw()), Rgb(BACKGROUND), 1));

    // A new mesh in its place; the old one, no longer held, is let go.
    quad->GetComponent<MeshFilter>()->mesh = MakeQuad();
    mesh.reset();
    EXPECT_TRUE(Near(Centre(Draw()), Rgb(Color::Red()), 1));
    EXPECT_EQ(renderer->GetUploadedMeshCount(), 1u);
}

TEST_F(RendererTest, SkinnedMeshesDrawTheirDeformedMesh) {
    AddCamera();
    LightByAmbientOnly();
    auto mesh = MakeQuad();
    // A shape that slides the whole quad out of view.
    ASSERT_TRUE(mesh->AddBlendShape("Aside", std::vector<Vector3>(4, Vector3{5, 0, 0})));
    GameObject* go = GameObject::Create("Body");
    auto* skinned = go->AddComponent<SkinnedMeshRenderer>();
    skinned->sharedMesh = mesh;
    auto material = std::make_shared<Material>();
    material->color = Color::Cyan();
    skinned->materials.push_back(material);

    EXPECT_TRUE(Near(Centre(Draw()), Rgb(Color::Cyan()), 1));
    skinned->SetBlendShapeWeight(0, 100);
    EXPECT_TRUE(Near(Centre(Draw()), Rgb(BACKGROUND), 1));
    skinned->SetEnabled(false);
    skinned->SetBlendShapeWeight(0, 0);
    EXPECT_TRUE(Near(Centre(Draw()), Rgb(BACKGROUND), 1));
}

TEST_F(RendererTest, CaptureScreenshotWritesThisFramesPictureAtTheEndOfTheFrame) {
    std::string pattern = (fs::temp_directory_path() / "fr-shot-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path folder = pattern;
    AddCamera();
    LightByAmbientOnly();
    MeshRenderer* quad = AddQuad({0, 0, 0}, Color::Red());

    // Asked for before the frame: the picture is of that frame, with the quad moved in it.
    renderer->CaptureScreenshot(folder / "shot.png");
    quad->GetTransform()->SetPosition({0, 10, 0});
    world->Frame(FRAME);
    std::string why;
    std::optional<Texture2D> shot = Png::Read(folder / "shot.png", &why);
    ASSERT_TRUE(shot) << why;
    EXPECT_EQ(shot->Width(), WIDTH);
    EXPECT_EQ(shot->Height(), HEIGHT);
    EXPECT_TRUE(Near(Centre(*shot), Rgb(BACKGROUND), 1));
    EXPECT_TRUE(Near(shot->GetPixel(0, 0), Rgb(BACKGROUND), 1));

    // An unwritable path: one error, and the request is not repeated every frame.
    renderer->CaptureScreenshot(folder / "no" / "such" / "folder.png");
    {
        LogCapture capture;
        world->Frame(FRAME);
        world->Frame(FRAME);
        EXPECT_EQ(capture.CountLevel(LogLevel::Error), 1u);
    }
    fs::remove_all(folder);
}

TEST_F(RendererTest, VertexColoursTintTheMaterialAndAMeshWithoutThemDrawsInTheMaterialColour) {
    AddCamera();
    LightByAmbientOnly();
    auto tinted = MakeQuad();
    ASSERT_TRUE(tinted->SetColors(std::vector<Color>(4, Color(0.5f, 1, 0.25f))));
    AddQuad({-1, 0, 0}, {1, 0.5f, 1, 1}, tinted);
    AddQuad({1, 0, 0}, {1, 0.5f, 1, 1});

    Texture2D picture = Draw();
    EXPECT_TRUE(Near(picture.GetPixel(WIDTH / 4, HEIGHT / 2), Rgb({0.5f, 0.5f, 0.25f}), 2));
    EXPECT_TRUE(Near(picture.GetPixel(3 * WIDTH / 4, HEIGHT / 2), Rgb({1, 0.5f, 1}), 2));

    // Colours taken away again: the re-uploaded mesh must stop reading the old colour buffer.
    ASSERT_TRUE(tinted->SetColors({}));
    EXPECT_TRUE(Near(Draw().GetPixel(WIDTH / 4, HEIGHT / 2), Rgb({1, 0.5f, 1}), 2));
}

TEST_F(RendererTest, UnlitMaterialsShowTheirColourWhateverTheLightButAreStillFogged) {
    AddCamera({0, 0, -10})->fieldOfView = 20;
    AddLight(0);
    renderer->ambientLight = Color::Black();
    const Color albedo{0.9f, 0.6f, 0.1f, 1};
    // With and without normals: the unlit shader needs neither.
    MeshRenderer* left = AddQuad({-0.6f, 0, 0}, albedo);
    MeshRenderer* right = AddQuad({0.6f, 0, 0}, albedo, MakeQuad(false));
    left->GetTransform()->SetLocalScale({0.5f, 0.5f, 1});
    right->GetTransform()->SetLocalScale({0.5f, 0.5f, 1});
    const int leftX = WIDTH / 2 - 10, rightX = WIDTH / 2 + 10;

    Texture2D dark = Draw();
    EXPECT_TRUE(Near(dark.GetPixel(leftX, HEIGHT / 2), {0, 0, 0}, 1)) << "lit, in the dark";
    left->materials[0]->unlit = true;
    right->materials[0]->unlit = true;
    Texture2D unlit = Draw();
    EXPECT_TRUE(Near(unlit.GetPixel(leftX, HEIGHT / 2), Rgb(albedo), 2));
    EXPECT_TRUE(Near(unlit.GetPixel(rightX, HEIGHT / 2), Rgb(albedo), 2));

    const Color fogColor{0.1f, 0.3f, 0.9f, 1};
    RenderSettings::fog = true;
    RenderSettings::fogMode = FogMode::Linear;
    RenderSettings::fogColor = fogColor;
    RenderSettings::fogStartDistance = 0;
    RenderSettings::fogEndDistance = 20;
    EXPECT_TRUE(Near(Draw().GetPixel(leftX, HEIGHT / 2), Rgb(Color::Lerp(fogColor, albedo, 0.5f)), 4));
}

TEST_F(RendererTest, TextMeshesDrawTheirTextUnlitAndReadableFromBehind) {
    Camera* camera = AddCamera();
    camera->backgroundColor = Color::Black();
    AddLight(0);
    renderer->ambientLight = Color::Black();
    auto* text = GameObject::Create("Text")->AddComponent<TextMesh>();
    text->text = "L";
    text->fontSize = 3;

    // White on black: bright pixels only within the letter's box, which sits in the middle.
    Texture2D picture = Draw();
    int minX = WIDTH, maxX = -1, minY = HEIGHT, maxY = -1, bright = 0;
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x) {
            const Color32 p = picture.GetPixel(x, y);
            if (p.r < 128) continue;
            EXPECT_TRUE(p.r == p.g && p.g == p.b) << "white stays white";
            ++bright;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    ASSERT_GT(bright, 100);
    EXPECT_TRUE(Near(picture.GetPixel(0, 0), {0, 0, 0}, 0));
    EXPECT_TRUE(Near(picture.GetPixel(WIDTH - 1, HEIGHT - 1), {0, 0, 0}, 0));
    EXPECT_NEAR((minX + maxX) / 2.0, WIDTH / 2.0, 4);
    EXPECT_NEAR((minY + maxY) / 2.0, HEIGHT / 2.0, 6);
    EXPECT_GT(maxY - minY, 20) << "about the letter's cap height of 3 × 0.63 units";
    // An L as read: stem on the left, foot on the bottom, nothing at the top right (so neither
    // mirrored nor upside down).
    EXPECT_GT(picture.GetPixel(minX + 2, maxY - 2).r, 200);
    EXPECT_GT(picture.GetPixel(maxX - 2, minY + 2).r, 200);
    EXPECT_LT(picture.GetPixel(maxX - 2, maxY - 2).r, 20);

    // The colour follows the component; a hidden one draws nothing.
    text->color = Color::Green();
    EXPECT_TRUE(Near(Draw().GetPixel(minX + 2, maxY - 2), {0, 255, 0}, 2));
    text->SetEnabled(false);
    EXPECT_TRUE(Near(Draw().GetPixel(minX + 2, maxY - 2), {0, 0, 0}, 0));
}

/// The depth `picture` holds under a world point, looked up through the camera's own conversion.
float DepthAt(const DepthPicture& picture, const Camera& camera, Vector3 world) {
    const Vector3 screen = camera.WorldToScreenPoint(world);
    return picture.At(static_cast<int>(screen.x), static_cast<int>(screen.y));
}

TEST_F(RendererTest, ADepthTextureHoldsTheLinearDepthOfOpaqueGeometryAndTheFarPlaneElsewhere) {
    struct Case {
        const char* what;
        const char* targetTexture;
        int width, height;
    };
    const Case cases[] = {{"on the screen", "", WIDTH, HEIGHT}, {"into a render texture", "Depth", 32, 40}};
    Camera* camera = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        camera = AddCamera();
        camera->nearClipPlane = 0.3f;
        camera->farClipPlane = 200;
        camera->depthTexture = true;
        camera->targetTexture = c.targetTexture;
        if (*c.targetTexture) renderer->CreateRenderTexture(c.targetTexture, c.width, c.height);
        LightByAmbientOnly();
        // Two depths, left and right, so a wrong curve cannot fit both.
        AddQuad({-1, 1, 0}, Color::Red())->GetTransform()->SetLocalScale({0.5f, 0.5f, 1});
        AddQuad({2, -2, 10}, Color::Green())->GetTransform()->SetLocalScale({1, 1, 1});
        Draw();

        const DepthPicture picture = renderer->ReadDepthTexture(*camera);
        ASSERT_EQ(picture.width, c.width);
        ASSERT_EQ(picture.height, c.height);
        ASSERT_EQ(picture.depths.size(), static_cast<size_t>(c.width * c.height));
        EXPECT_NEAR(DepthAt(picture, *camera, {-1, 1, 0}), 5, 0.01f);
        EXPECT_NEAR(DepthAt(picture, *camera, {2, -2, 10}), 15, 0.02f);
        EXPECT_FLOAT_EQ(picture.At(0, 0), 200) << "nothing drawn: the far plane";
        EXPECT_FLOAT_EQ(picture.At(c.width - 1, c.height - 1), 200);
    }
    // The render texture resized: the depth texture follows it.
    renderer->CreateRenderTexture("Depth", 20, 24);
    Draw();
    const DepthPicture resized = renderer->ReadDepthTexture(*camera);
    EXPECT_EQ(resized.width, 20);
    EXPECT_EQ(resized.height, 24);
    EXPECT_NEAR(DepthAt(resized, *camera, {-1, 1, 0}), 5, 0.01f);
}

TEST_F(RendererTest, TransparentSurfacesInFrontLeaveTheDepthTextureAsTheOpaqueGeometryMadeIt) {
    Camera* camera = AddCamera();
    camera->depthTexture = true;
    LightByAmbientOnly();
    AddQuad({0, 0, 0}, Color::Red())->GetTransform()->SetLocalScale({0.5f, 0.5f, 1});
    // A wide pane two units nearer: over the red quad and over the empty background beside it.
    MeshRenderer* glass = AddQuad({0, 0, -2}, {1, 1, 1, 0.5f});
    glass->materials[0]->transparent = true;
    glass->GetTransform()->SetLocalScale({1.5f, 1.5f, 1});

    Texture2D screen = Draw();
    ASSERT_TRUE(Near(Centre(screen), {255, 128, 128}, 2)) << "the pane is drawn over the quad";
    const DepthPicture picture = renderer->ReadDepthTexture(*camera);
    ASSERT_FALSE(picture.Empty());
    EXPECT_NEAR(DepthAt(picture, *camera, {0, 0, 0}), 5, 0.01f);
    EXPECT_FLOAT_EQ(DepthAt(picture, *camera, {1.2f, 0, -2}), camera->farClipPlane) << "only the pane there";
}

TEST_F(RendererTest, OnlyCamerasWithTheSwitchKeepADepthTextureAndItIsFreedWithTheSwitchOrTheCamera) {
    Camera* camera = AddCamera();
    LightByAmbientOnly();
    AddQuad({0, 0, 0}, Color::Red());
    {
        LogCapture capture;
        Draw();
        EXPECT_TRUE(renderer->ReadDepthTexture(*camera).Empty());
        EXPECT_EQ(capture.CountLevel(LogLevel::Warning) + capture.CountLevel(LogLevel::Error), 0u)
            << "asking is how a tool finds out; nothing to warn about";
    }
    EXPECT_EQ(renderer->GetDepthTextureCount(), 0u);

    camera->depthTexture = true;
    EXPECT_TRUE(renderer->ReadDepthTexture(*camera).Empty()) << "not drawn with it yet";
    Draw();
    EXPECT_FALSE(renderer->ReadDepthTexture(*camera).Empty());
    EXPECT_EQ(renderer->GetDepthTextureCount(), 1u);
    Draw();
    EXPECT_EQ(renderer->GetDepthTextureCount(), 1u) << "one texture kept across frames";

    // A disabled camera keeps its last picture; switching off reads empty at once and frees it.
    camera->SetEnabled(false);
    Draw();
    EXPECT_NEAR(DepthAt(renderer->ReadDepthTexture(*camera), *camera, {0, 0, 0}), 5, 0.01f);
    camera->SetEnabled(true);
    camera->depthTexture = false;
    EXPECT_TRUE(renderer->ReadDepthTexture(*camera).Empty());
    Draw();
    EXPECT_EQ(renderer->GetDepthTextureCount(), 0u);

    camera->depthTexture = true;
    Draw();
    EXPECT_EQ(renderer->GetDepthTextureCount(), 1u);
    Destroy(camera->GetGameObject());
    Draw();
    EXPECT_EQ(renderer->GetDepthTextureCount(), 0u) << "freed with its camera";
}

/// Stands in for the screen UI: says the screen is hidden when told to.
class FakeCover final : public WorldSubsystem, public Renderer::ScreenCover {
public:
    SubsystemOrder Order() const override { return SubsystemOrder::Test; }
    bool CoversScreen() override {
        ++asked;
        return covers;
    }
    bool covers = false;
    int asked = 0;
};

TEST_F(RendererTest, AHiddenScreenLeavesOutTheScreensCamerasAndClearButRenderTextureCamerasStillDraw) {
    Camera* screenCamera = AddCamera();
    screenCamera->cullingMask = ~(1 << 6);
    Camera* preview = AddCamera({0, 0, -5}, "Preview");
    preview->targetTexture = "Preview";
    preview->backgroundColor = Color::Black();
    preview->cullingMask = 1 << 6;
    LightByAmbientOnly();
    MeshRenderer* onScreen = AddQuad({0, 0, 0}, Color::Red());
    onScreen->GetTransform()->SetLocalScale({0.5f, 0.5f, 1});
    MeshRenderer* previewed = AddQuad({0, 0, 0}, Color::Yellow());
    previewed->GetGameObject()->SetLayer(6);
    renderer->CreateRenderTexture("Preview", 32, 40);
    FakeCover& cover = world->GetOrAddSubsystem<FakeCover>();

    const Texture2D open = Draw();
    EXPECT_FALSE(renderer->WasScreenCovered());
    EXPECT_EQ(renderer->GetDrawCallCount(), 2);
    EXPECT_TRUE(Near(Centre(open), Rgb(Color::Red()), 1));

    // Hidden: what the screen camera would now draw differently (another background) never reaches
    // the screen, which keeps the last frame's pixels; the preview draws its new colour.
    cover.covers = true;
    screenCamera->backgroundColor = Color::Blue();
    previewed->materials[0]->color = Color::Green();
    const Texture2D hidden = Draw();
    EXPECT_TRUE(renderer->WasScreenCovered());
    EXPECT_EQ(renderer->GetDrawCallCount(), 1) << "the preview's quad alone";
    EXPECT_TRUE(Near(hidden.GetPixel(1, 1), Rgb(BACKGROUND), 1)) << "neither cleared nor drawn";
    EXPECT_TRUE(Near(renderer->ReadRenderTexture("Preview").GetPixel(16, 20), Rgb(Color::Green()), 1));

    cover.covers = false;
    EXPECT_TRUE(Near(Draw().GetPixel(1, 1), Rgb(Color::Blue()), 1));
    EXPECT_EQ(cover.asked, 3) << "once a frame";
}

}  // namespace
