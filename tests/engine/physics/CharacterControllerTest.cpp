#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "engine/math/Maths.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/Tweens.h"
#include "engine/physics/PhysicsFixture.h"

using engine::CharacterController;
using engine::CollisionFlags;
using engine::GameObject;
using engine::Vector3;
using physicstest::PhysicsFixture;

namespace {

using CharacterTest = PhysicsFixture;

// --- Triggers along the road -------------------------------------------------------------------

struct TriggerRow {
    const char* name;
    float stepPerFrame;
    float spacing;
};

class ThinTriggerRowTest : public PhysicsFixture, public ::testing::WithParamInterface<TriggerRow> {};

TEST_P(ThinTriggerRowTest, EachTriggerEntersExactlyOnceInTrackOrder) {
    const TriggerRow row = GetParam();
    MakeRoad();
    constexpr int TRIGGERS = 10;
    std::vector<std::string> expected;
    for (int i = 0; i < TRIGGERS; ++i) {
        const std::string name = "Gate" + std::to_string(i);
        MakeBox(name, {0, 1.5f, 5 + row.spacing * i}, {8, 3, 0.05f}, true);
        // The trigger's components hear of the capsule, then the capsule's of the trigger.
        expected.push_back(name + "<Player");
        expected.push_back("Player<" + name);
    }
    CharacterController* player = MakeCharacter({0, 0, 0}, {0, 0, row.stepPerFrame});
    const float distance = 5 + row.spacing * TRIGGERS + 2;
    Frames(static_cast<int>(std::ceil(distance / row.stepPerFrame)));

    EXPECT_GT(Feet(player).z, distance - 1);
    EXPECT_EQ(enters, expected);
}

INSTANTIATE_TEST_SUITE_P(Speeds, ThinTriggerRowTest,
                         ::testing::Values(TriggerRow{"WalkingPace", 0.2f, 5}, TriggerRow{"MoveSpansFourGates", 2.0f, 0.5f},
                                           TriggerRow{"MoveSpansWholeRow", 8.0f, 0.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CharacterTest, StandingInsideATriggerEntersOnceUntilLeavingAndComingBack) {
    MakeRoad();
    engine::BoxCollider* zone = MakeBox("Zone", {0, 1, 3}, {8, 2, 2}, true);
    CharacterController* player = MakeCharacter({0, 0, 0}, {0, 0, 0.1f});
    Frames(25);  // into the zone (z 2 to 4) and stopped inside it
    player->GetComponent<physicstest::Walker>()->step = {};
    Frames(60);
    EXPECT_EQ(enters, (std::vector<std::string>{"Zone<Player", "Player<Zone"}));

    player->GetComponent<physicstest::Walker>()->step = {0, 0, 0.2f};
    Frames(30);  // out the far side, to z = 8.5
    player->GetComponent<physicstest::Walker>()->step = {0, 0, -0.2f};
    Frames(25);  // and back in, to z = 3.5
    EXPECT_EQ(enters.size(), 4u);
    EXPECT_TRUE(zone->IsInWorld());
}

// --- Standing, sliding, blocking ---------------------------------------------------------------

TEST_F(CharacterTest, StandsOnTheRoadUnderGravityAndKeepsEveryBitOfForwardMotion) {
    MakeRoad();
    CharacterController* player = MakeCharacter({0, 0, 0}, {0, 0, 0.1f});
    for (int frame = 1; frame <= 300; ++frame) {
        world.Frame(physicstest::FRAME);
        const Vector3 feet = Feet(player);
        ASSERT_GE(feet.y, -1e-3f) << "sank at frame " << frame;
        ASSERT_LE(feet.y, player->skinWidth + 0.01f) << "floats at frame " << frame;
        ASSERT_TRUE(player->IsGrounded()) << "frame " << frame;
        ASSERT_NEAR(feet.z, 0.1f * frame, 2e-3f) << "stopped short at frame " << frame;
    }
    EXPECT_NEAR(player->GetVelocity().z, 6.0f, 0.01f);
    EXPECT_NEAR(player->GetVelocity().y, 0.0f, 0.01f);
}

// Walls as boxes (Bullet's sweep) and as bare mesh quads (the triangle sweep).
class WallTest : public PhysicsFixture, public ::testing::WithParamInterface<bool> {
protected:
    bool MeshWalls() const { return GetParam(); }
};

TEST_P(WallTest, SlidesAlongAWallItRunsIntoAtAnAngle) {
    MakeRoad();
    if (MeshWalls())
        MakeMesh("Wall", physicstest::QuadMesh({{{1.5f, 0, -2}, {1.5f, 2, -2}, {1.5f, 2, 100}, {1.5f, 0, 100}}}));
    else
        MakeBox("Wall", {2, 1, 50}, {1, 2, 100});  // inner face at x = 1.5
    CharacterController* player = MakeCharacter({0, 0, 0}, {0.1f, 0, 0.1f});
    Frames(100);
    const Vector3 feet = Feet(player);
    EXPECT_NEAR(feet.x, 1.5f - 0.5f - player->skinWidth, 5e-3f);
    EXPECT_NEAR(feet.z, 10.0f, 0.02f);  // the motion into the wall took none of the forward part
    EXPECT_GE(feet.y, -1e-3f);
    EXPECT_TRUE(HasFlag(player->GetCollisionFlags(), CollisionFlags::Sides));
    EXPECT_TRUE(player->IsGrounded());
}

TEST_P(WallTest, AThinWallStopsAMoveLongerThanItsThickness) {
    MakeRoad();
    float face = 5;
    if (MeshWalls()) {
        MakeMesh("Thin", physicstest::QuadMesh({{{-4, 0, 5}, {4, 0, 5}, {4, 2, 5}, {-4, 2, 5}}}));
    } else {
        MakeBox("Thin", {0, 1, 5}, {8, 2, 0.05f});
        face -= 0.025f;
    }
    CharacterController* player = MakeCharacter({0, 0, 0}, {0, 0, 1.0f});
    Frames(20);
    EXPECT_NEAR(Feet(player).z, face - 0.5f - player->skinWidth, 5e-3f);
}

INSTANTIATE_TEST_SUITE_P(Kinds, WallTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Mesh" : "Box"); });

TEST_F(CharacterTest, ClimbsAWalkableRampButNeitherClimbsNorSlidesOffASteepOne) {
    MakeRoad();
    // 20° up from z = 5 to 15 on the left half of the road, 60° from z = 5 on the right half.
    const float gentle = 10 * std::tan(20 * engine::Maths::Deg2Rad), steep = 2 * std::tan(60 * engine::Maths::Deg2Rad);
    MakeMesh("Ramps", physicstest::QuadMesh({{{-4, 0, 5}, {-4, gentle, 15}, {0, gentle, 15}, {0, 0, 5}},
                                             {{0.5f, 0, 5}, {0.5f, steep, 7}, {4, steep, 7}, {4, 0, 5}}}));
    CharacterController* walker = MakeCharacter({-2, 0, 0}, {0, 0, 0.1f});
    CharacterController* blocked = MakeCharacter({2, 0, 0}, {0, 0, 0.1f});
    Frames(100);  // both reach z = 5 at frame 45
    EXPECT_NEAR(Feet(walker).z, 10, 0.05f);  // no speed lost on the slope
    EXPECT_NEAR(Feet(walker).y, 5 * std::tan(20 * engine::Maths::Deg2Rad), 0.06f);
    EXPECT_TRUE(walker->IsGrounded());
    EXPECT_LT(Feet(blocked).z, 5.0f);
    EXPECT_LT(Feet(blocked).y, 0.5f);
    EXPECT_GT(Feet(blocked).z, 4.0f);  // held at the foot of the slope, not thrown back
    Frames(60);
    EXPECT_NEAR(Feet(walker).z, 16, 0.05f);  // over the top at full speed, and down onto the road
    EXPECT_NEAR(Feet(walker).y, 0, 0.02f);
    EXPECT_GT(Feet(blocked).z, 4.0f);
    EXPECT_LT(Feet(blocked).z, 5.0f);
}

TEST_F(CharacterTest, PushesItselfOutOfABoxThatAppearedAroundIt) {
    MakeRoad();
    CharacterController* player = MakeCharacter({0, 0, 0});
    Frames(1);
    MakeBox("Crate", {0.6f, 1, 0}, {1, 2, 1});  // overlaps the capsule's right side by 0.4
    Frames(1);
    const Vector3 feet = Feet(player);
    EXPECT_LE(feet.x, 0.1f - 0.5f + 1e-3f);
    EXPECT_NEAR(feet.z, 0, 1e-3f);
    EXPECT_GE(feet.y, -1e-3f);
}

TEST_F(CharacterTest, HeightAndCentreChangedAtRunTimeShapeWhatBlocks) {
    MakeRoad();
    MakeBox("Bar", {0, 1.75f, 5}, {8, 0.5f, 0.2f});  // from y = 1.5 up: the 2-unit capsule's head hits it
    CharacterController* player = MakeCharacter({0, 0, 0}, {0, 0, 0.1f});
    Frames(60);
    EXPECT_NEAR(Feet(player).z, 5 - 0.1f - 0.5f - player->skinWidth, 0.02f);

    player->SetHeight(1.2f);
    player->SetCenter({0, 0.6f, 0});
    Frames(60);
    EXPECT_GT(Feet(player).z, 9.0f);
    EXPECT_GE(Feet(player).y, -1e-3f);  // the shorter capsule still stands on the road
    EXPECT_NEAR(player->ClosestPoint({0, 10, Feet(player).z}).y, Feet(player).y + 1.2f, 1e-4f);
}

TEST_F(CharacterTest, LayerMatrixDecidesWhetherAWallBlocks) {
    constexpr int PLAYER = 9, OBSTACLE = 11;
    MakeRoad();
    MakeBox("Wall", {0, 1, 5}, {8, 2, 0.5f})->GetGameObject()->SetLayer(OBSTACLE);
    CharacterController* player = MakeCharacter({0, 0, 0}, {0, 0, 0.2f});
    player->GetGameObject()->SetLayer(PLAYER);
    Frames(40);
    EXPECT_LT(Feet(player).z, 5.0f);

    physics.SetLayerCollision(PLAYER, OBSTACLE, false);
    EXPECT_FALSE(physics.GetLayerCollision(OBSTACLE, PLAYER));
    EXPECT_TRUE(physics.GetLayerCollision(PLAYER, PLAYER));
    Frames(40);
    EXPECT_GT(Feet(player).z, 10.0f);

    // A layer change counts from the very next move, fixed step or not.
    GameObject* gate = MakeBox("Gate", {0, 1, 14}, {8, 2, 0.5f})->GetGameObject();
    Frames(60);
    gate->SetLayer(OBSTACLE);
    const float before = Feet(player).z;
    ASSERT_LT(before, 13.5f);  // held up by the gate while it was on the default layer
    player->Move({0, 0, 4});
    EXPECT_NEAR(Feet(player).z, before + 4, 1e-3f);

    engine::LogCapture capture;
    physics.SetLayerCollision(PLAYER, 32, false);
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "layer 32 is outside 0..31"));
}

TEST_F(CharacterTest, MoveOnADisabledControllerIsAnErrorLoggedOnce) {
    CharacterController* player = MakeCharacter({0, 0, 0});
    player->GetComponent<physicstest::Walker>()->SetEnabled(false);
    player->SetEnabled(false);
    engine::LogCapture capture;
    EXPECT_EQ(player->Move({0, 0, 1}), CollisionFlags::None);
    player->Move({0, 0, 1});
    EXPECT_EQ(capture.CountLevel(engine::LogLevel::Error), 1u);
    EXPECT_EQ(Feet(player), Vector3::Zero());
}

// --- The barrier: knocked with a one-step force, then on a layer the character passes ----------

constexpr int PLAYER_LAYER = 9;
constexpr int BROKEN_LAYER = 12;

/// What a track barrier does when the character runs into it.
struct KnockOnContact : engine::Component {
    Vector3 force{0, 600, 900};
    int hits = 0;
    Vector3 velocityAfterPush;
    void OnTriggerEnter(engine::Collider& other) override {
        if (!other.CompareTag("Player")) return;
        ++hits;
        auto* collider = GetComponent<engine::BoxCollider>();
        auto* body = GetComponent<engine::Rigidbody>();
        collider->SetIsTrigger(false);
        body->SetUseGravity(true);
        body->AddForceAtPosition(force, GetTransform()->GetPosition() + Vector3{0.3f, 0.2f, 0});
        velocityAfterPush = body->GetVelocity();
        GetGameObject()->SetLayer(BROKEN_LAYER);
    }
};

TEST_F(CharacterTest, KnockedBarrierFliesOffAndTheCharacterWalksThroughItsBrokenLayer) {
    MakeRoad();
    physics.SetLayerCollision(PLAYER_LAYER, BROKEN_LAYER, false);
    engine::BoxCollider* barrier = MakeBox("Barrier", {0, 1, 6}, {3, 2, 0.5f}, true);
    auto* body = barrier->GetGameObject()->AddComponent<engine::Rigidbody>();
    body->SetUseGravity(false);
    body->SetMass(2);
    auto* knock = barrier->GetGameObject()->AddComponent<KnockOnContact>();
    CharacterController* player = MakeCharacter({0, 0, 0}, {0, 0, 0.15f});
    player->GetGameObject()->SetLayer(PLAYER_LAYER);

    Frames(30);
    EXPECT_EQ(knock->hits, 0);
    EXPECT_NEAR(barrier->GetTransform()->GetPosition().z, 6, 1e-4f);  // resting: no gravity yet

    Frames(30);  // the capsule's front reaches the barrier at z ≈ 5.25
    ASSERT_EQ(knock->hits, 1);
    // Force × fixed step / mass, at once: 900 × 0.02 / 2 = 9 units per second forward, 6 up.
    EXPECT_NEAR(knock->velocityAfterPush.z, 9.0f, 1e-3f);
    EXPECT_NEAR(knock->velocityAfterPush.y, 6.0f, 1e-3f);
    EXPECT_FALSE(barrier->IsTrigger());

    Frames(60);
    const Vector3 barrierNow = barrier->GetTransform()->GetPosition();
    EXPECT_GT(barrierNow.z, 12.0f);  // flew forward
    EXPECT_NE(barrier->GetTransform()->GetRotation(), engine::Quaternion::Identity());  // and spun
    EXPECT_NEAR(Feet(player).z, 0.15f * 120, 0.01f);  // never held up: walked through it
    EXPECT_GE(Feet(player).y, -1e-3f);
    EXPECT_EQ(knock->hits, 1);

    Frames(120);  // the barrier comes to rest on the road (it is on a layer the road still collides with)
    EXPECT_GT(barrier->GetTransform()->GetPosition().y, 0.2f);
    EXPECT_LT(barrier->GetTransform()->GetPosition().y, 1.6f);
}

// --- Moved by tweens ---------------------------------------------------------------------------

TEST_F(CharacterTest, TweeningTheCharacterKeepsItsColliderInSyncAndEntersTriggersOnce) {
    MakeRoad();
    MakeBox("Zone", {0, 1, 15}, {8, 2, 2}, true);
    CharacterController* player = MakeCharacter({0, 0, 0});
    player->GetComponent<physicstest::Walker>()->SetEnabled(false);  // moved directly, as the finish rush does
    engine::Tweens::Move(player->GetTransform(), {0, 0, 30}, 1.0f).SetEase(engine::Ease::Linear);
    Frames(70);
    EXPECT_NEAR(Feet(player).z, 30, 1e-4f);
    EXPECT_EQ(enters, (std::vector<std::string>{"Zone<Player", "Player<Zone"}));

    engine::RaycastHit hit;
    ASSERT_TRUE(physics.Raycast({0, 1, 40}, Vector3::Back(), 100, hit));
    EXPECT_EQ(hit.collider, player);
    EXPECT_NEAR(hit.point.z, 30.5f, 1e-3f);
}

TEST_F(CharacterTest, ATriggerTweenedOverAStandingCharacterEntersOnce) {
    MakeRoad();
    CharacterController* player = MakeCharacter({0, 0, 0});
    engine::BoxCollider* sweeper = MakeBox("Sweeper", {-10, 1, 0}, {2, 2, 2}, true);
    engine::Tweens::Move(sweeper->GetTransform(), {10, 1, 0}, 1.0f).SetEase(engine::Ease::Linear);
    Frames(70);
    EXPECT_EQ(enters, (std::vector<std::string>{"Sweeper<Player", "Player<Sweeper"}));
    EXPECT_NEAR(Feet(player).x, 0, 1e-4f);  // a trigger pushes nothing
}

// --- Callbacks that change the world -----------------------------------------------------------

/// Destroys (and frees at once) the other twin when it enters first.
struct DestroyTwin : engine::Component {
    engine::Handle<GameObject> twin;
    int enters = 0;
    void OnTriggerEnter(engine::Collider&) override {
        ++enters;
        if (GameObject* other = twin.Get()) {
            engine::Destroy(other);
            engine::World::Current()->FlushDestroyed();
        }
    }
};

TEST_F(CharacterTest, ATriggerDestroyedInsideAnotherTriggersCallbackIsSkippedSafely) {
    MakeRoad();
    GameObject* a = MakeBox("A", {0, 1, 3}, {8, 2, 0.05f}, true)->GetGameObject();
    GameObject* b = MakeBox("B", {0, 1, 3}, {8, 2, 0.05f}, true)->GetGameObject();
    auto* onA = a->AddComponent<DestroyTwin>();
    auto* onB = b->AddComponent<DestroyTwin>();
    onA->twin = b;
    onB->twin = a;
    engine::Handle<DestroyTwin> handleA(onA), handleB(onB);
    MakeCharacter({0, 0, 0}, {0, 0, 0.2f});
    Frames(40);
    // Whichever came first removed the other before its turn: one enter in all, on one twin.
    const int total = (handleA ? handleA->enters : 0) + (handleB ? handleB->enters : 0);
    EXPECT_EQ(total, 1);
    EXPECT_NE(static_cast<bool>(handleA), static_cast<bool>(handleB));
    EXPECT_EQ(enters.size(), 2u);  // the survivor's log and the player's
}

/// Turns the character's controller off when it touches the trigger.
struct DisableController : engine::Component {
    void OnTriggerEnter(engine::Collider& other) override {
        if (auto* controller = dynamic_cast<CharacterController*>(&other)) controller->SetEnabled(false);
    }
};

TEST_F(CharacterTest, ACallbackDisablingTheMovingControllerStopsItCleanly) {
    MakeRoad();
    MakeBox("Stop", {0, 1, 3.2f}, {8, 2, 0.05f}, true)->GetGameObject()->AddComponent<DisableController>();
    MakeBox("Later", {0, 1, 3.3f}, {8, 2, 0.05f}, true);
    CharacterController* player = MakeCharacter({0, 0, 0}, {0, 0, 0.5f});
    player->GetComponent<physicstest::Walker>()->SetEnabled(false);
    engine::LogCapture capture;
    for (int i = 0; i < 10; ++i) player->Move({0, 0, 0.5f});
    EXPECT_FALSE(player->IsInWorld());
    // "Later" was passed in the same move, but its enter came after the capsule left the world.
    EXPECT_EQ(enters, (std::vector<std::string>{"Stop<Player", "Player<Stop"}));
    EXPECT_EQ(capture.CountLevel(engine::LogLevel::Error), 1u);  // the later moves, once
}

}  // namespace
