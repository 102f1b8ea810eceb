/*
 * Checks moving level components by stepping a simulated world in fixed frames and reading the
 * transforms they drive. A test builds its objects, sets the component's fields, runs one frame so
 * the component starts, then plays to chosen times and compares positions or directions. The
 * patrol and spin tests share the fixture's clock, which counts only the time after that first
 * frame. Other cases cover a missing target, curve names read from content, and a billboard
 * following the camera.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/content/Template.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tweens.h"
#include "level/BillboardObject.h"
#include "level/Patrol.h"
#include "level/Spin.h"
#include "support/GameWorld.h"

namespace {

using engine::GameObject;
using engine::Vector3;

// A step that lands exactly on the cycles' phase boundaries.
constexpr double STEP = 0.05;

class MotionTest : public ::testing::Test {
protected:
    /// Runs frames until `seconds` of the sequence have played (it plays from the frame after its start).
    void PlayTo(double seconds) {
        // Times count from the start of the sequence, not from the last call, so a test must ask
        // for them in rising order; an earlier time runs no frames. The half step absorbs rounding
        // in the sum: for 2.25 the loop stops after 45 frames even if the total is slightly below
        // 2.25.
        while (played_ + STEP / 2 < seconds) {
            world.Frame(STEP);
            played_ += STEP;
        }
    }
    /// The first frame: the component's start.
    void StartUp() { world.Frame(STEP); }

    test::GameWorld world;

private:
    double played_ = 0;
};

struct PatrolSample {
    double at;
    float x;
};

TEST_F(MotionTest, APatrolWithADelayRunsAFourAndAHalfSecondCycle) {
    GameObject* go = GameObject::Create("Saw");
    GameObject* mover = GameObject::Create("Blade");
    mover->SetParent(go, false);
    // Differs from the patrol's start, so the check after the first frame shows that starting
    // moves the blade there.
    mover->GetTransform()->SetLocalPosition({3, 3, 3});
    Patrol* patrol = go->AddComponent<Patrol>();
    patrol->move = mover->GetTransform();
    patrol->start = {0, 0, 0};
    patrol->end = {10, 0, 0};
    patrol->delay = 2;
    StartUp();
    EXPECT_EQ(mover->GetTransform()->GetLocalPosition(), Vector3(0, 0, 0));
    // 2 s pause, 0.25 s pause, 1 s out, 0.25 s pause, 1 s back; then the same again.
    const PatrolSample samples[] = {{1.0, 0},  {2.25, 0}, {2.75, 5}, {3.25, 10}, {3.5, 10},
                                    {4.0, 5},  {4.5, 0},  {6.5, 0},  {7.25, 5},  {7.75, 10}};
    // The last three samples repeat the first cycle 4.5 s later: 7.25 is 4.5 + 2.75, halfway out
    // again at x 5.
    for (const PatrolSample& s : samples) {
        PlayTo(s.at);
        EXPECT_NEAR(mover->GetTransform()->GetLocalPosition().x, s.x, 1e-3) << "at " << s.at;
    }
}

TEST_F(MotionTest, APatrolWithoutADelayStartsEachCycleWithItsSleep) {
    GameObject* go = GameObject::Create("Saw");
    Patrol* patrol = go->AddComponent<Patrol>();
    patrol->move = go->GetTransform();
    patrol->end = {0, 0, 4};
    patrol->time = 2;
    patrol->sleep = 0.5f;
    StartUp();
    // After the 0.5 s sleep, 1 s of the 2 s trip has passed, so z is half of 4. A full cycle is
    // 0.5 + 2 + 0.5 + 2 = 5 s, hence the same place at 6.5.
    PlayTo(1.5);
    EXPECT_NEAR(go->GetTransform()->GetLocalPosition().z, 2, 1e-3);
    PlayTo(5.0 + 1.5);
    EXPECT_NEAR(go->GetTransform()->GetLocalPosition().z, 2, 1e-3);
}

TEST_F(MotionTest, APatrolWithNothingToMoveWarnsAndDoesNothing) {
    // Capturing begins before the component exists, so a warning from its creation or its start is
    // caught.
    engine::LogCapture log;
    Patrol* patrol = GameObject::Create("Saw")->AddComponent<Patrol>();
    StartUp();
    EXPECT_FALSE(patrol->mySequence.IsActive());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Patrol has nothing to move"));
}

TEST_F(MotionTest, ASpinToThreeSixtyIsOneFullTurnEveryCycle) {
    GameObject* go = GameObject::Create("Fan");
    Spin* spin = go->AddComponent<Spin>();
    spin->move = go->GetTransform();
    // As orientations, 0 and 360 degrees are equal, so a shortest-path turn would stand still. The
    // samples expect 90 degrees a second, with 5 s matching 1 s in the next turn.
    spin->end = {0, 360, 0};
    spin->time = 4;
    StartUp();
    struct Sample {
        double at;
        Vector3 forward;
    };
    const Sample samples[] = {{1, {1, 0, 0}}, {2, {0, 0, -1}}, {3, {-1, 0, 0}}, {5, {1, 0, 0}}, {6, {0, 0, -1}}};
    for (const Sample& s : samples) {
        PlayTo(s.at);
        const Vector3 forward = go->GetTransform()->Forward();
        EXPECT_NEAR(forward.x, s.forward.x, 1e-3) << "at " << s.at;
        EXPECT_NEAR(forward.z, s.forward.z, 1e-3) << "at " << s.at;
    }
    EXPECT_TRUE(spin->mySequence.IsActive());
}

TEST_F(MotionTest, ContentNamesTheEasingCurves) {
    const auto saw = engine::Template::Parse("Saw", R"({"name": "Saw", "components": [
        {"type": "Patrol", "fields": {"end": [1, 0, 0], "ease": "InOutSine", "move": {"ref": ""}}},
        {"type": "Spin", "fields": {"end": [0, 360, 0], "ease": "OutBounce", "move": {"ref": ""}}}]})", "Saw.json");
    ASSERT_NE(saw, nullptr);
    GameObject* placed = saw->Instantiate();
    EXPECT_EQ(placed->GetComponent<Patrol>()->ease, engine::Ease::InOutSine);
    EXPECT_EQ(placed->GetComponent<Spin>()->ease, engine::Ease::OutBounce);
    EXPECT_EQ(placed->GetComponent<Patrol>()->move.Get(), placed->GetTransform());
}

TEST_F(MotionTest, ABillboardTurnsWithTheMainCamera) {
    GameObject* cameraObject = GameObject::Create("Main Camera");
    cameraObject->SetTag(engine::Camera::MAIN_CAMERA_TAG);
    cameraObject->AddComponent<engine::Camera>();
    cameraObject->GetTransform()->SetEulerAngles({20, 45, 0});
    GameObject* parent = GameObject::Create("Sign");
    // The turned parent makes local and world rotation differ, so copying the camera's rotation
    // into the local one would fail.
    parent->GetTransform()->SetEulerAngles({0, 90, 0});
    GameObject* sign = GameObject::Create("Face");
    sign->SetParent(parent, false);
    sign->AddComponent<BillboardObject>();
    world.Frame(STEP);
    EXPECT_LT(engine::Quaternion::Angle(sign->GetTransform()->GetRotation(), cameraObject->GetTransform()->GetRotation()),
              0.01f);
    // A second camera pose shows that the sign follows on later frames, not just at its start.
    cameraObject->GetTransform()->SetEulerAngles({0, -30, 0});
    world.Frame(STEP);
    EXPECT_LT(engine::Quaternion::Angle(sign->GetTransform()->GetRotation(), cameraObject->GetTransform()->GetRotation()),
              0.01f);
}

}  // namespace
