/*
 * Tests the parts that surround a player's body in a running world: the loader that chooses a
 * skin, the stretch handle, an object tied to a bone, and the camera. A test builds its objects,
 * sets their fields, usually advances the world frame by frame, and then reads positions, states
 * or log lines. That order matters, since the components act on their fields while a frame runs.
 * The shake is tested at two levels: first the bare curve from `ShakeOffset`, then the curve
 * applied to a view, with the object carrying it compared against an unshaken run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include <memory>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/core/WorldHash.h"
#include "engine/log/Log.h"
#include "engine/render/Camera.h"
#include "player/CameraController.h"
#include "player/ConnectBone.h"
#include "player/PlayerFixture.h"
#include "player/SplineController.h"
#include "support/TempFolder.h"

using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;
using engine::Vector3;
using playertest::FRAME;
using playertest::PlayerFixture;

namespace {

// The skin tests start from `PlaceSkinAndLoad`, which sets the fixture's `loader` itself, or from
// the fixture's `MakeCharacter`; a test uses one of the two.
class PlayerRigTest : public PlayerFixture {
protected:
    /// A character root with a loader whose placed skin is a bare body on an object named `placedName`.
    ::Player* PlaceSkinAndLoad(const std::string& placedName) {
        GameObject* root = GameObject::Create("Character");
        root->AddComponent<engine::CharacterController>();
        // The loader stays detached until its skin is below it. The tests read the outcome right
        // after this helper returns, with no frame in between, so the loading has happened by the
        // time `Attach` is done and the child must be there before that.
        auto loaderObject = GameObject::CreateDetached("Loader");
        loader = loaderObject->AddComponent<PlayerLoader>();
        auto placed = GameObject::CreateDetached(placedName);
        ::Player* body = placed->AddComponent<::Player>();
        // `body` is taken before the object is moved into its parent. Only the ownership changes
        // hands, so the pointer can still be returned.
        loaderObject->AddChild(std::move(placed));
        world.Attach(std::move(loaderObject), root);
        return body;
    }

    /// A content folder with nothing in it, so no skin template can load.
    void UseEmptyContent() { engine::Resources::SetRoot(emptyContent.Path()); }

    // A member and not a local of the helper, so the folder outlasts that call and is still the
    // content root when the loader looks for a template.
    testsupport::TempFolder emptyContent{"formula-runner-rig"};
};

// --- Skin loading --------------------------------------------------------------------------------

TEST_F(PlayerRigTest, APlacedSkinNamedLikeTheSelectedOneStays) {
    ::Player* placed = PlaceSkinAndLoad("Default");
    EXPECT_EQ(loader->Player(), placed);
    EXPECT_TRUE(placed->GetGameObject()->IsActiveSelf());
    EXPECT_EQ(loader->GetGameObject()->GetChildCount(), 1u) << "nothing instantiated";
}

TEST_F(PlayerRigTest, AnyOtherPlacedSkinIsReplacedByAnInstanceOfTheSelectedOne) {
    ::Player* placed = PlaceSkinAndLoad("Robot");
    // The replaced body is switched off, not destroyed, which is why `placed` can still be read
    // after the load.
    EXPECT_FALSE(placed->GetGameObject()->IsActiveSelf());
    ::Player* worn = loader->Player();
    ASSERT_NE(worn, nullptr);
    EXPECT_NE(worn, placed);
    EXPECT_EQ(worn->GetName(), "Default");
    EXPECT_EQ(worn->GetGameObject()->GetParent(), loader->GetGameObject());
    EXPECT_TRUE(worn->GetGameObject()->IsActiveInHierarchy());
    EXPECT_NE(worn->capsule.Get(), nullptr) << "the new body found the character's capsule";
}

TEST_F(PlayerRigTest, WithoutTheSelectedSkinsTemplateTheCharacterHasNoActiveBody) {
    UseEmptyContent();
    LogCapture log;
    ::Player* placed = PlaceSkinAndLoad("Robot");
    // With nothing to put in its place, the loader goes on reporting the placed body although that
    // body is inactive. Callers get a body that is not shown, not a null.
    EXPECT_EQ(loader->Player(), placed);
    EXPECT_FALSE(placed->GetGameObject()->IsActiveSelf());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no skin template 'Skins/Default'"));
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0u);
}

TEST_F(PlayerRigTest, AnimationOperationsFireTheSkinsTriggersOnlyWhileTheBodyLives) {
    MakeCharacter();
    ::Player* body = loader->Player();
    engine::Animator* animator = body->animator.Get();
    world.Frame(FRAME);
    loader->Run();
    world.Frame(FRAME);
    EXPECT_TRUE(animator->IsInState("Run"));
    loader->Jump();
    world.Frame(FRAME);
    EXPECT_TRUE(animator->IsInState("Jump"));
    loader->Idle();
    world.Frame(FRAME);
    EXPECT_TRUE(animator->IsInState("Idle"));

    LogCapture log;  // the "Stop" trace line
    // 20 hundredths minus 20 leaves a weight of 0, which kills the body and sends the animator to
    // Fall.
    body->CalculateWeight("-20");
    world.Frame(FRAME);
    ASSERT_TRUE(animator->IsInState("Fall"));
    loader->Run();
    loader->Jump();
    loader->Idle();
    // Read without another frame, because a frame could consume a trigger that had been set and
    // hide it from this check.
    for (const char* trigger : {"run", "jump", "idle"}) EXPECT_FALSE(animator->IsTriggerSet(trigger)) << trigger;
}

// --- Stretch handle, attachments and the camera ---------------------------------------------------

TEST_F(PlayerRigTest, StretchHandleExtrapolatesPastItsEnds) {
    GameObject* go = GameObject::Create("Stretch");
    auto* handle = go->AddComponent<SplineController>();
    handle->start = {0, 1, 0};
    handle->end = {0, 3, 2};
    handle->tall = 1.5f;
    world.Frame(FRAME);
    // start + (end − start) × tall, that is (0, 1, 0) + (0, 2, 2) × 1.5 = (0, 4, 3).
    EXPECT_EQ(go->GetTransform()->GetLocalPosition(), (Vector3{0, 4, 3})) << "half the distance beyond end";
    handle->tall = -0.5f;
    world.Frame(FRAME);
    // (0, 1, 0) + (0, 2, 2) × −0.5 = (0, 0, −1). A factor clamped to 0..1 would leave the handle
    // at `start` instead.
    EXPECT_EQ(go->GetTransform()->GetLocalPosition(), (Vector3{0, 0, -1}));
}

TEST_F(PlayerRigTest, ConnectBoneKeepsTheOffsetOfItsFirstFramePlusItsOwn) {
    GameObject* target = GameObject::Create("Head");
    target->GetTransform()->SetPosition({1, 2, 3});
    GameObject* hat = GameObject::Create("Hat");
    hat->GetTransform()->SetPosition({1, 3, 3});
    auto* bone = hat->AddComponent<ConnectBone>();
    bone->target = target->GetTransform();
    bone->offset = {0, 0, 1};
    world.Frame(FRAME);
    // The first frame records hat minus head, (1, 3, 3) − (1, 2, 3). The bone's own `offset` is
    // not part of it and is added on top when the hat is placed.
    EXPECT_EQ(bone->originOffset, (Vector3{0, 1, 0}));

    target->GetTransform()->SetPosition({5, 0, 0});
    world.Frame(FRAME);
    // Target (5, 0, 0) plus the recorded (0, 1, 0) plus the own (0, 0, 1).
    EXPECT_EQ(hat->GetTransform()->GetPosition(), (Vector3{5, 1, 1}));

    bone->target.Reset();  // unset: it stays where it is
    world.Frame(FRAME);
    EXPECT_EQ(hat->GetTransform()->GetPosition(), (Vector3{5, 1, 1}));
}

TEST_F(PlayerRigTest, CameraFollowsHeightAndDepthKeepsItsSideAndRetargetsWithoutAJump) {
    GameObject* character = GameObject::Create("Character");
    GameObject* boss = GameObject::Create("Boss");
    boss->GetTransform()->SetPosition({3, 0, 50});
    auto cameraObject = GameObject::CreateDetached("Camera");
    cameraObject->GetTransform()->SetPosition({2, 6, -8});
    auto* follow = cameraObject->AddComponent<CameraController>();
    // Set before the camera enters the world: the offset is measured on attaching, as camera minus
    // target, and is checked below before any frame has run.
    follow->target = character;
    world.Attach(std::move(cameraObject), nullptr);
    engine::Transform* camera = follow->GetTransform();
    EXPECT_EQ(CameraController::Instance->Get(), follow);
    EXPECT_EQ(follow->offset, (Vector3{2, 6, -8}));

    character->GetTransform()->SetPosition({-3, 1, 10});
    world.Frame(FRAME);
    // Height is 1 + 6 = 7 and depth 10 − 8 = 2, while the character's x of −3 is ignored.
    EXPECT_EQ(camera->GetPosition(), (Vector3{2, 7, 2})) << "x stays, y and z follow rigidly";

    follow->SetTarget(boss);
    // The offset is measured anew from where the camera stands: (2, 7, 2) − (3, 0, 50). Keeping
    // the old one would throw the camera across to the boss in the next frame.
    EXPECT_EQ(follow->offset, (Vector3{-1, 7, -48}));
    world.Frame(FRAME);
    EXPECT_EQ(camera->GetPosition(), (Vector3{2, 7, 2})) << "no jump at the switch";
    boss->GetTransform()->SetPosition({3, 4, 60});
    world.Frame(FRAME);
    // Height 4 + 7 and depth 60 − 48, both with the offset taken at the switch.
    EXPECT_EQ(camera->GetPosition(), (Vector3{2, 11, 12}));
}

// The shake is a fixed wobble: the same at the same time into it, fading to nothing by SHAKE_TIME,
// never farther than its strength allows.
TEST_F(PlayerRigTest, AShakeIsAFixedCurveThatFadesOut) {
    float largest = 0;
    // Higher than any real peak, so the first window has nothing to fail against.
    float previousPeak = 1e9f;
    // 35 samples in five windows of seven, from 0 to 34/35 of the shake's time. Peaks of whole
    // windows are compared because a wobble can pass close to zero at a single sample, whatever
    // its strength.
    for (int window = 0; window < 5; ++window) {
        float peak = 0;
        for (int i = 0; i < 7; ++i) {
            const float t = (window * 7 + i) * CameraController::SHAKE_TIME / 35;
            const Vector3 offset = CameraController::ShakeOffset(1, t);
            EXPECT_EQ(offset, CameraController::ShakeOffset(1, t)) << "no randomness";
            EXPECT_EQ(offset.z, 0) << "never towards or away from the character";
            EXPECT_LE(offset.Magnitude(), CameraController::SHAKE_AMPLITUDE * 1.23f);
            const Vector3 half = CameraController::ShakeOffset(0.5f, t);
            EXPECT_NEAR(half.x, offset.x * 0.5f, 1e-6);
            peak = std::max(peak, offset.Magnitude());
        }
        EXPECT_LT(peak, previousPeak) << "window " << window << " shakes less than the one before";
        previousPeak = peak;
        largest = std::max(largest, peak);
    }
    EXPECT_GT(largest, CameraController::SHAKE_AMPLITUDE * 0.5f) << "a full shake is seen";
    for (const float t : {CameraController::SHAKE_TIME, 1.0f, -0.1f})
        EXPECT_EQ(CameraController::ShakeOffset(1, t), Vector3{}) << t;
    EXPECT_EQ(CameraController::ShakeOffset(0, 0.05f), Vector3{});
}

// Shaken or not, the camera's object goes exactly where it follows, frame after frame, and the run
// report's transforms hash cannot tell the runs apart; only the view wobbles, and a weaker shake during
// a stronger one does not cut it short.
TEST_F(PlayerRigTest, AShakeMovesTheViewNeverTheCameraObject) {
    auto run = [this](bool shake) {
        // Created first, because the objects made after it without naming a world are the ones its
        // frames move and its hash covers.
        engine::World own;
        GameObject* character = GameObject::Create("Character");
        GameObject* cameraObject = GameObject::Create("Camera");
        cameraObject->GetTransform()->SetPosition({2, 6, -8});
        auto* view = cameraObject->AddComponent<engine::Camera>();
        auto* follow = cameraObject->AddComponent<CameraController>();
        // Must follow the camera's placing, since the offset is measured from the place the camera
        // has at this call.
        follow->SetTarget(character);
        std::vector<Vector3> places;
        float seen = 0;
        for (int frame = 0; frame < 40; ++frame) {
            if (shake && frame == 5) follow->Shake(CameraController::FATAL_SHAKE);
            if (shake && frame == 8) follow->Shake(CameraController::HIT_SHAKE);
            character->GetTransform()->SetPosition({0.1f * frame, 1, 0.5f * frame});
            own.Frame(FRAME);
            places.push_back(cameraObject->GetTransform()->GetPosition());
            if (frame == 12) seen = view->viewOffset.Magnitude();
            if (shake && frame == 6) {
                EXPECT_GT(view->viewOffset.Magnitude(), 0) << "the view moves at once";
            }
        }
        EXPECT_EQ(view->viewOffset, Vector3{}) << "settled by the end";
        return std::make_tuple(places, seen, engine::TransformsHash(own));
    };
    const auto [still, stillSeen, stillHash] = run(false);
    const auto [shaken, shakenSeen, shakenHash] = run(true);
    // Compared exactly, not within a tolerance: both runs do the same arithmetic on the object, so
    // even a trace of the shake in its transform would show.
    EXPECT_EQ(shaken, still);
    EXPECT_EQ(shakenHash, stillHash);
    EXPECT_EQ(stillSeen, 0);
    EXPECT_GT(shakenSeen, 0) << "still shaking a little after the weaker hit";
}

TEST_F(PlayerRigTest, CameraInstanceIsTheLatestAndClearsOnlyWithIt) {
    auto* first = GameObject::Create("First")->AddComponent<CameraController>();
    auto* second = GameObject::Create("Second")->AddComponent<CameraController>();
    EXPECT_EQ(CameraController::Instance->Get(), second);
    world.Destroy(first->GetGameObject());
    // The flush completes the removal. By then the first camera is no longer the instance, so its
    // going has to leave the pointer on the second.
    world.FlushDestroyed();
    EXPECT_EQ(CameraController::Instance->Get(), second);
    world.Destroy(second->GetGameObject());
    world.FlushDestroyed();
    EXPECT_EQ(CameraController::Instance->Get(), nullptr);
}

}  // namespace
