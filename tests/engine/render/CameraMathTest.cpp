#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/MathTestUtil.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector4.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"

using engine::Camera;
using engine::GameObject;
using engine::Quaternion;
using engine::Screen;
using engine::Vector3;
using engine::Vector4;

namespace {

const float kTan30 = std::tan(30.0f * 0.017453292519943295f);
constexpr float kAspect = 1080.0f / 1920.0f;

// A portrait phone screen and a camera at the origin looking along +z, as the steering maths meets it.
struct CameraMathTest : ::testing::Test {
    CameraMathTest() {
        Screen::SetSize(1080, 1920);
        camera = GameObject::Create("Camera")->AddComponent<Camera>();
    }

    engine::Transform& Place(Vector3 position, Quaternion rotation) {
        engine::Transform& t = *camera->GetTransform();
        t.SetPositionAndRotation(position, rotation);
        return t;
    }
    /// Clip → normalised device coordinates, for comparing the matrices with the conversions.
    Vector3 ToNdc(Vector3 world) const {
        Vector4 clip = camera->GetProjectionMatrix() * (camera->GetWorldToCameraMatrix() * Vector4(world, 1));
        return clip.XYZ() / clip.w;
    }

    engine::World world;
    Camera* camera = nullptr;
};

}  // namespace

TEST_F(CameraMathTest, ScreenPointsAtADepthLandOnThePlaneThatFarAhead) {
    EXPECT_EQ(camera->GetPixelWidth(), 1080);
    EXPECT_EQ(camera->GetPixelHeight(), 1920);
    EXPECT_FLOAT_EQ(camera->GetAspect(), kAspect);

    const float halfHeight = 5.5f * kTan30, halfWidth = halfHeight * kAspect;
    struct Case {
        Vector3 screen, world;
    };
    const std::vector<Case> cases = {
        {{540, 960, 5.5f}, {0, 0, 5.5f}},
        {{1080, 960, 5.5f}, {halfWidth, 0, 5.5f}},
        {{0, 960, 5.5f}, {-halfWidth, 0, 5.5f}},
        {{540, 1920, 5.5f}, {0, halfHeight, 5.5f}},
        {{0, 0, 5.5f}, {-halfWidth, -halfHeight, 5.5f}},
        {{810, 480, 11}, {halfWidth, -halfHeight, 11}},  // a quarter in from the corner, twice as deep
        {{270, 960, 0}, {0, 0, 0}},                      // depth 0 is the camera's own position
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.screen));
        EXPECT_VEC_NEAR(camera->ScreenToWorldPoint(c.screen), c.world, 1e-5f);
        EXPECT_VEC_NEAR(camera->ViewportToWorldPoint({c.screen.x / 1080, c.screen.y / 1920, c.screen.z}), c.world,
                        1e-5f);
    }
    // The centre is exactly on the forward axis, with no round-off sideways.
    EXPECT_EQ(camera->ScreenToWorldPoint({540, 960, 5.5f}), Vector3(0, 0, 5.5f));
}

TEST_F(CameraMathTest, MatricesProjectWhereTheConversionsPointAndFlipZForGl) {
    Place({1, 6, -8}, Quaternion::Euler(20, 35, 5));
    camera->nearClipPlane = 0.3f;
    camera->farClipPlane = 1000;

    // In front at depth d is view z = −d.
    Vector3 ahead = camera->ScreenToWorldPoint({300, 1400, 7});
    EXPECT_NEAR(camera->GetWorldToCameraMatrix().MultiplyPoint3x4(ahead).z, -7, 1e-4f);
    EXPECT_VEC_NEAR(camera->GetCameraToWorldMatrix().MultiplyPoint3x4({0, 0, -7}),
                    camera->ScreenToWorldPoint({540, 960, 7}), 1e-4f);

    // A pixel's world point projects back onto that pixel, and the clip planes to depth −1 and +1.
    Vector3 ndc = ToNdc(ahead);
    EXPECT_NEAR(ndc.x, 300.0f / 1080 * 2 - 1, 1e-5f);
    EXPECT_NEAR(ndc.y, 1400.0f / 1920 * 2 - 1, 1e-5f);
    EXPECT_NEAR(ToNdc(camera->ScreenToWorldPoint({100, 100, 0.3f})).z, -1, 1e-4f);
    EXPECT_NEAR(ToNdc(camera->ScreenToWorldPoint({100, 100, 1000})).z, 1, 1e-3f);
}

TEST_F(CameraMathTest, AMovedAndTurnedCameraRoundTripsWorldAndScreen) {
    engine::Transform& t = Place({2, 7, -10}, Quaternion::Euler(25, -40, 10));

    // The screen centre is straight ahead, the right edge along the camera's own right.
    EXPECT_VEC_NEAR(camera->ScreenToWorldPoint({540, 960, 5.5f}), t.GetPosition() + t.Forward() * 5.5f, 1e-5f);
    EXPECT_VEC_NEAR(camera->ScreenToWorldPoint({1080, 960, 5.5f}),
                    t.GetPosition() + t.Forward() * 5.5f + t.Right() * (5.5f * kTan30 * kAspect), 1e-5f);

    const Vector3 screens[] = {{0, 0, 1}, {1080, 1920, 5.5f}, {123, 1711, 40}, {960, 15, 0.3f}};
    for (Vector3 screen : screens) {
        SCOPED_TRACE(testing::PrintToString(screen));
        Vector3 worldPoint = camera->ScreenToWorldPoint(screen);
        EXPECT_VEC_NEAR(camera->WorldToScreenPoint(worldPoint), screen, 2e-3f);
        Vector3 viewport = camera->WorldToViewportPoint(worldPoint);
        EXPECT_VEC_NEAR(viewport, Vector3(screen.x / 1080, screen.y / 1920, screen.z), 1e-5f);
    }
}

TEST_F(CameraMathTest, PointsBehindOrBesideTheCameraDoNotBreakTheConversion) {
    // Behind: negative depth, mirrored through the centre.
    EXPECT_VEC_NEAR(camera->WorldToScreenPoint({1, 0, -5.5f}),
                    Vector3(540 - 540 / (5.5f * kTan30 * kAspect), 960, -5.5f), 1e-2f);
    // In the camera's own plane there is no pixel: the centre, at depth 0.
    EXPECT_EQ(camera->WorldToScreenPoint({3, 2, 0}), Vector3(540, 960, 0));
}

TEST_F(CameraMathTest, TheTargetDecidesThePixelSize) {
    // The same fractions of any portrait screen of this shape reach the same world points.
    Vector3 onPhone = camera->ScreenToWorldPoint({810, 480, 5.5f});
    Screen::SetSize(540, 960);
    EXPECT_VEC_NEAR(camera->ScreenToWorldPoint({405, 240, 5.5f}), onPhone, 1e-5f);

    // A landscape window widens the view; the height it shows at a depth stays.
    Screen::SetSize(1920, 1080);
    EXPECT_FLOAT_EQ(camera->GetAspect(), 1920.0f / 1080.0f);
    EXPECT_VEC_NEAR(camera->ScreenToWorldPoint({1920, 1080, 5.5f}),
                    Vector3(5.5f * kTan30 * 1920 / 1080, 5.5f * kTan30, 5.5f), 1e-5f);

    // A minimised window keeps everything finite.
    Screen::SetSize(0, 0);
    EXPECT_FLOAT_EQ(camera->GetAspect(), 1);
    Vector3 p = camera->ScreenToWorldPoint({0, 0, 5.5f});
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    EXPECT_TRUE(std::isfinite(camera->GetProjectionMatrix().m[0][0]));

    // A render texture's size counts only while the camera draws into it.
    Screen::SetSize(1080, 1920);
    camera->SetTargetPixelSize(256, 256);
    EXPECT_EQ(camera->GetPixelWidth(), 1080);
    camera->targetTexture = "Mirror";
    EXPECT_EQ(camera->GetPixelWidth(), 256);
    EXPECT_FLOAT_EQ(camera->GetAspect(), 1);
    EXPECT_VEC_NEAR(camera->ScreenToWorldPoint({256, 128, 1}), Vector3(kTan30, 0, 1), 1e-6f);
}

TEST_F(CameraMathTest, ARayStartsOnTheNearPlaneAndRunsThroughThePixel) {
    engine::Transform& t = Place({0, 5, -3}, Quaternion::Euler(30, 0, 0));
    camera->nearClipPlane = 0.5f;

    engine::Ray centre = camera->ScreenPointToRay({540, 960, 0});
    EXPECT_VEC_NEAR(centre.origin, t.GetPosition() + t.Forward() * 0.5f, 1e-5f);
    EXPECT_VEC_NEAR(centre.direction, t.Forward(), 1e-6f);

    engine::Ray corner = camera->ScreenPointToRay({1000, 50, 123});
    EXPECT_NEAR(corner.direction.Magnitude(), 1, 1e-6f);
    EXPECT_VEC_NEAR(corner.origin, camera->ScreenToWorldPoint({1000, 50, 0.5f}), 1e-5f);
    Vector3 distant = camera->ScreenToWorldPoint({1000, 50, 20});
    EXPECT_VEC_NEAR(corner.GetPoint(Vector3::Distance(corner.origin, distant)), distant, 1e-4f);

    // A near plane at 0 still gives a direction.
    camera->nearClipPlane = 0;
    EXPECT_VEC_NEAR(camera->ScreenPointToRay({540, 960, 0}).direction, t.Forward(), 1e-6f);
}
