#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/content/TypeRegistry.h"
#include "engine/log/Log.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "level/Bomb.h"
#include "level/Cutter.h"
#include "level/Kicker.h"
#include "level/LevelFixture.h"
#include "playerdata/UserSettings.h"
#include "services/Vibration.h"
#include "support/FakeHaptics.h"

namespace leveltest {
namespace {

using engine::LogCapture;
using engine::LogLevel;
using Strings = std::vector<std::string>;

class HazardTest : public LevelFixture {
protected:
    /// A barrier standing as the shipped prop does (kinematic, no gravity) with push directions to
    /// the left (−x) and the right (+x).
    Barrier* MakeBarrier(const std::string& calculation, float z) {
        Barrier* barrier = Place<Barrier>("Barrier", z);
        auto* rb = barrier->GetGameObject()->AddComponent<engine::Rigidbody>();
        rb->SetIsKinematic(true);
        rb->SetUseGravity(false);
        GameObject* left = Child(barrier, "Left");
        left->GetTransform()->SetLocalEulerAngles({0, -90, 0});
        GameObject* right = Child(barrier, "Right");
        right->GetTransform()->SetLocalEulerAngles({0, 90, 0});
        barrier->leftDirection = left->GetTransform();
        barrier->rightDirection = right->GetTransform();
        barrier->calculation = calculation;
        return barrier;
    }
};

TEST_F(HazardTest, ShippedBarriersArePushedLeftRightLeftAndFallAway) {
    // The prop as levels place it: its body is kinematic until the hit, which a dynamic stand-in missed.
    MakeCharacter();
    body->CalculateTall("+50");  // tall enough to take the three walls' "-10"
    auto prop = engine::Resources::LoadTemplate("Props/Barrier");
    ASSERT_NE(prop, nullptr);
    std::vector<Barrier*> barriers;
    for (float z : {3.0f, 6.0f, 9.0f}) {
        Barrier* barrier = prop->Instantiate({0, 0, z}, engine::Quaternion::Identity())->GetComponent<Barrier>();
        ASSERT_NE(barrier, nullptr);
        barriers.push_back(barrier);
    }
    Frames(1);
    for (Barrier* barrier : barriers) ASSERT_TRUE(barrier->rb && barrier->rb->IsKinematic());
    // Sideways speed of each barrier two frames after its hit, before the road's friction slows it.
    std::vector<float> pushed(barriers.size(), 0);
    std::vector<int> framesSinceHit(barriers.size(), 0);
    for (int step = 0; step < 48; ++step) {
        capsule->Move({0, 0, 0.25f});
        world.Frame(FRAME);
        for (size_t i = 0; i < barriers.size(); ++i)
            if (!barriers[i]->active && ++framesSinceHit[i] == 2) pushed[i] = barriers[i]->rb->GetVelocity().x;
    }
    Frames(60);  // a second for the last one to clear the lane
    const GameConst& constants = GameConst::Data();
    for (size_t i = 0; i < barriers.size(); ++i) {
        SCOPED_TRACE(i);
        Barrier* barrier = barriers[i];
        if (i % 2 == 0)
            EXPECT_LT(pushed[i], -0.1f);
        else
            EXPECT_GT(pushed[i], 0.1f);
        EXPECT_FALSE(barrier->active);
        EXPECT_FALSE(barrier->col->IsTrigger());
        EXPECT_FALSE(barrier->rb->IsKinematic());
        EXPECT_TRUE(barrier->rb->GetUseGravity());
        EXPECT_EQ(barrier->GetGameObject()->GetLayer(), constants.brokenLayer);
        // Half the wall's width and the capsule's radius: nothing of it is left in the character's way.
        EXPECT_GT(std::abs(barrier->GetTransform()->GetPosition().x), 2.0f) << "knocked out of the lane";
        // Tumbling moves a wall about its own height along the track; the head's shove carried one 6 units.
        EXPECT_NEAR(barrier->GetTransform()->GetPosition().z, 3.0f * static_cast<float>(i + 1), 3.0f)
            << "aside, not carried along the track by the character's head";
    }
    EXPECT_FALSE(Barrier::pushLeft);  // three flips
    const engine::PhysicsWorld& physics = world.GetOrAddSubsystem<engine::PhysicsWorld>();
    EXPECT_FALSE(physics.GetLayerCollision(constants.playerLayer, constants.brokenLayer));
    EXPECT_FALSE(physics.GetLayerCollision(constants.ragdollLayer, constants.brokenLayer));
    EXPECT_EQ(Sounds(), (Strings{"punch", "punch", "punch"}));
    // Broken barriers no longer block the character walking on.
    EXPECT_GT(capsule->GetTransform()->GetPosition().z, 11.5f);
}

TEST_F(HazardTest, AKnockedBarrierLeavesWhatCarriedItAndFliesOnItsOwn) {
    // As the patrolling walls of the shipped levels stand: the prop under a hub that moves it.
    MakeCharacter();
    body->CalculateTall("+50");
    engine::GameObject* level = engine::GameObject::Create("Level");
    engine::GameObject* hub = engine::GameObject::Create("Hub");
    hub->GetTransform()->SetParent(level->GetTransform());
    auto prop = engine::Resources::LoadTemplate("Props/Barrier");
    ASSERT_NE(prop, nullptr);
    Barrier* barrier = prop->Instantiate({0, 0, 3}, engine::Quaternion::Identity())->GetComponent<Barrier>();
    ASSERT_NE(barrier, nullptr);
    barrier->GetTransform()->SetParent(hub->GetTransform());
    Frames(1);
    int step = 0;
    for (; step < 40 && barrier->active; ++step) {
        capsule->Move({0, 0, 0.25f});
        world.Frame(FRAME);
    }
    ASSERT_FALSE(barrier->active) << "the character never reached the wall";
    EXPECT_EQ(barrier->GetTransform()->GetParent(), level->GetTransform()) << "left its hub for the level";
    // The hub goes on patrolling 12 units along the track; the flying wall does not follow it.
    for (int frame = 0; frame < 60; ++frame) {
        hub->GetTransform()->SetPosition(hub->GetTransform()->GetPosition() + engine::Vector3(0, 0, 0.2f));
        world.Frame(FRAME);
    }
    EXPECT_NEAR(barrier->GetTransform()->GetPosition().z, 3.0f, 3.0f) << "carried along by the hub";
    EXPECT_GT(std::abs(barrier->GetTransform()->GetPosition().x), 2.0f) << "knocked out of the lane";
}

// Formulas that prepare the body, then the girth and height in hundredths expected after a "-5"
// barrier.
struct LargerValueCase {
    const char* name;
    std::string setWeight, setTall;
    int weight, tall;
};

TEST_F(HazardTest, ABarrierCutsTheLargerValueWithTiesGoingToHeight) {
    // With "+10" girth is 30 against 20, so girth is cut to 25. With "+5" on both they tie at 25,
    // so height is cut to 20 and girth stays.
    const std::vector<LargerValueCase> cases = {
        {"girth larger", "+10", "", 25, 20},
        {"height larger", "", "+10", 20, 25},
        {"equal", "", "", 20, 15},
        {"equal after change", "+5", "+5", 25, 20},
    };
    for (const LargerValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        MakeCharacter();
        body->CalculateWeight(c.setWeight);
        body->CalculateTall(c.setTall);
        Barrier* barrier = MakeBarrier("-5", 3);
        Frames(1);
        barrier->OnTriggerEnter(*capsule);
        EXPECT_EQ(body->WeightHundredths(), c.weight);
        EXPECT_EQ(body->TallHundredths(), c.tall);
        // Once hit, it never fires again.
        barrier->OnTriggerEnter(*capsule);
        EXPECT_EQ(body->WeightHundredths(), c.weight);
        EXPECT_EQ(body->TallHundredths(), c.tall);
        // Character and barrier must be gone before the next case builds new ones at the same
        // places. The road stays, as MakeCharacter creates it only once.
        world.Destroy(character);
        world.Destroy(barrier->GetGameObject());
        world.FlushDestroyed();
    }
}

TEST_F(HazardTest, ABarrierWithoutARigidBodyOrABodyIsStillUsedUp) {
    MakeCharacter(false);
    Barrier* barrier = Place<Barrier>("Wall", 3);
    Frames(1);
    barrier->OnTriggerEnter(*capsule);
    EXPECT_FALSE(barrier->active);
    EXPECT_FALSE(barrier->col->IsTrigger());
    EXPECT_EQ(barrier->GetGameObject()->GetLayer(), 0);  // no rigid body: not broken away
    // The side flips even without a push, so the next barrier would go right.
    EXPECT_FALSE(Barrier::pushLeft);
    EXPECT_TRUE(Sounds().empty());
}

TEST_F(HazardTest, ABarrierMissingAPushDirectionWarnsAndStillBreaks) {
    MakeCharacter();
    Barrier* barrier = MakeBarrier("-5", 3);
    // The first push goes left, so this is the direction the hit looks for.
    barrier->leftDirection = nullptr;
    Frames(1);
    LogCapture log;
    barrier->OnTriggerEnter(*capsule);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no left direction"));
    EXPECT_EQ(barrier->GetGameObject()->GetLayer(), GameConst::Data().brokenLayer);
    EXPECT_EQ(body->TallHundredths(), 15);
}

TEST_F(HazardTest, ABombAppliesItsFormulaToGirthThenHeight) {
    engine::LogCapture log;  // the expected error lines stay out of the test output
    MakeCharacter();
    Bomb* bomb = Place<Bomb>("Bomb", 3);
    bomb->model = Child(bomb, "Model");
    bomb->fx = Child(bomb, "Explosion");
    // Unlike a barrier, a bomb cuts both values: 20 - 15 = 5 each.
    bomb->calculation = "-15";
    Frames(1);
    EXPECT_FALSE(bomb->fx->IsActiveSelf());
    Walk(6);
    EXPECT_EQ(body->WeightHundredths(), 5);
    EXPECT_EQ(body->TallHundredths(), 5);
    EXPECT_FALSE(bomb->col->IsEnabled());
    EXPECT_FALSE(bomb->model->IsActiveSelf());
    EXPECT_TRUE(bomb->fx->IsActiveSelf());
    EXPECT_EQ(Sounds(), Strings{"explosion"});
    // Height 0.05 kills: the death runs once the animations complete.
    EXPECT_TRUE(body->Dead());
    // Dead() is true as soon as the value drops, lose only later; 40 frames are about 0.67 s,
    // enough for the animations.
    Frames(40);
    EXPECT_TRUE(body->lose);
}

// A hazard's hit rumbles the phone or pad while the vibration setting is on, and only then (its sound
// plays either way); a gem taken is no hit.
TEST_F(HazardTest, HitsVibrateOnlyWhileTheVibrationSettingIsOn) {
    MakeCharacter();
    MakeBarrier("-1", 3);
    Gem* gem = Place<Gem>("Gem", 6);
    gem->model = Child(gem, "Model");
    MakeBarrier("-1", 10);
    UserSettings::Instance()->VibrateOn(true);
    const auto rumbles = test::FakeHaptics::Install(world);
    Frames(1);
    Walk(8);  // through the first barrier and the gem
    EXPECT_EQ(Sounds(), (Strings{"punch", "collect"}));
    ASSERT_EQ(rumbles->size(), 1u);
    EXPECT_EQ(rumbles->front().strength, Vibration::HIT_STRENGTH);
    EXPECT_EQ(rumbles->front().milliseconds, Vibration::HIT_MILLISECONDS);
    UserSettings::Instance()->VibrateOn(false);
    Walk(5);  // through the second barrier
    EXPECT_EQ(Sounds(), (Strings{"punch", "collect", "punch"}));
    EXPECT_EQ(rumbles->size(), 1u);
}

// Adds a cutter and its severed piece to the hazard fixture, with or without a character body.
class CutterTest : public HazardTest {
protected:
    /// A cutter at z 3 whose severed piece shares the body's mesh, facing +z, hidden at y 0.3.
    Cutter* MakeCutter() {
        Cutter* cutter = Place<Cutter>("Cutter", 3);
        cutter->calculation = "-5";
        GameObject* piece = GameObject::Create("Piece");
        // Far from the cutter in x and z, so that a move to the character shows.
        piece->GetTransform()->SetPosition({4, 0.3f, 50});
        auto* renderer = piece->AddComponent<engine::SkinnedMeshRenderer>();
        // Reads the body, so MakeCharacter must run before MakeCutter; without a body the piece
        // gets no mesh.
        if (body && body->GetBone()) renderer->sharedMesh = body->GetBone()->sharedMesh;
        cutter->fx = renderer;
        Frames(1);
        return cutter;
    }
};

TEST_F(CutterTest, ACutDropsAPieceOfTheBodyUnderTheCharacterAndTracesCut) {
    MakeCharacter();
    ASSERT_NE(body->GetBone(), nullptr);
    body->CalculateWeight("+30");
    Frames(40);  // the girth animation completes
    Cutter* cutter = MakeCutter();
    EXPECT_FALSE(cutter->fx->GetGameObject()->IsActiveSelf());
    LogCapture log;
    Walk(2.5f);
    ASSERT_TRUE(cutter->fx->GetGameObject()->IsActiveSelf());
    EXPECT_EQ(log.Count(LogLevel::Error, "cut"), 1u);
    EXPECT_EQ(body->TallHundredths(), 15);
    EXPECT_FALSE(cutter->col->IsEnabled());
    EXPECT_EQ(Sounds(), Strings{"tearing"});

    const engine::SkinnedMeshRenderer* bone = body->GetBone();
    EXPECT_FLOAT_EQ(cutter->fx->GetBlendShapeWeight(0), bone->GetBlendShapeWeight(0));
    EXPECT_EQ(cutter->fx->materials, bone->materials);
    // It starts under the character (the exact point has its own test), flies off to the side a
    // dead-centre cut sends it (the blade's right) and back, over the track, and lands at the height it
    // started from.
    const float cutZ = capsule->GetTransform()->GetPosition().z;
    Frames(4);
    const Vector3 flying = cutter->fx->GetTransform()->GetPosition();
    EXPECT_GT(flying.y, 0.3f + 0.5f) << "in the air";
    Frames(static_cast<int>(Cutter::PIECE_TIME * 60) + 2);
    const Vector3 at = cutter->fx->GetTransform()->GetPosition();
    EXPECT_NEAR(at.x, Cutter::PIECE_SIDE, 1e-3);
    EXPECT_NEAR(at.y, 0.3f, 1e-3);
    EXPECT_LT(at.z, cutZ - Cutter::PIECE_BACK + 0.1f);
    EXPECT_FALSE(cutter->pieceFlight.IsActive()) << "landed";
}

TEST_F(CutterTest, ThePieceIsPlacedFromTheCapsulePointNearestTheHead) {
    engine::LogCapture log;  // the expected error lines stay out of the test output
    MakeCharacter();
    Cutter* cutter = MakeCutter();
    cutter->fx->GetTransform()->SetEulerAngles({0, 90, 0});  // forward +x
    capsule->Move({0.5f, 0, 2.0f});
    // Taken before the hit, because the cut changes the body's height. The piece should land 0.5
    // behind this point along its own forward, which the yaw has turned to +x, so x alone is
    // offset; y keeps the piece's 0.3.
    const Vector3 p = capsule->ClosestPoint(body->head->GetTransform()->GetPosition());
    cutter->OnTriggerEnter(*capsule);
    const Vector3 at = cutter->fx->GetTransform()->GetPosition();
    EXPECT_NEAR(at.x, p.x - 0.5f, 1e-4);
    EXPECT_NEAR(at.y, 0.3f, 1e-4);
    EXPECT_NEAR(at.z, p.z, 1e-4);
}

TEST_F(CutterTest, ATaggedContactWithoutABodyLeavesTheCutterArmed) {
    MakeCharacter(false);
    Cutter* cutter = MakeCutter();
    LogCapture log;
    Walk(6);
    // A cutter needs a body to be used up, where a gate or barrier goes by the tag alone.
    EXPECT_TRUE(cutter->col->IsEnabled());
    EXPECT_FALSE(cutter->fx->GetGameObject()->IsActiveSelf());
    EXPECT_EQ(log.Count(LogLevel::Error, "cut"), 0u);
    EXPECT_TRUE(Sounds().empty());
}

TEST_F(CutterTest, ACutterWithoutAPieceStillCuts) {
    MakeCharacter();
    // fx is left unset: the cut, its trace and the disabled collider must not depend on it.
    Cutter* cutter = Place<Cutter>("Cutter", 3);
    cutter->calculation = "-5";
    LogCapture log;
    Walk(6);
    EXPECT_EQ(log.Count(LogLevel::Error, "cut"), 1u);
    EXPECT_EQ(body->TallHundredths(), 15);
    EXPECT_FALSE(cutter->col->IsEnabled());
}

TEST_F(HazardTest, AKickerMakesTheCharacterJumpOnce) {
    MakeCharacter();
    Kicker* kicker = Place<Kicker>("Kicker", 3);
    Frames(1);
    GameObject* crate = GameObject::Create("Crate");
    // An untagged contact must not use the kicker up.
    kicker->OnTriggerEnter(*crate->AddComponent<engine::BoxCollider>());
    EXPECT_TRUE(kicker->col->IsEnabled());
    Walk(3);
    EXPECT_TRUE(controller->jumping);
    EXPECT_FALSE(kicker->col->IsEnabled());
}

TEST_F(HazardTest, AKickerIsUsedUpEvenWithoutAController) {
    // Has the tag and a collider but no PlayerController, so the tag alone must disable the
    // kicker.
    GameObject* runner = GameObject::Create("Runner");
    runner->SetTag(GameConst::Data().playertag);
    auto* box = runner->AddComponent<engine::BoxCollider>();
    Kicker* kicker = Place<Kicker>("Kicker", 3);
    Frames(1);
    kicker->OnTriggerEnter(*box);
    EXPECT_FALSE(kicker->col->IsEnabled());
}

TEST_F(HazardTest, FourGemsMakeTwenty) {
    MakeCharacter(false);  // no body needed
    std::vector<Gem*> gems;
    for (int i = 0; i < 4; ++i) {
        // Gems stand at z 2, 4, 6 and 8 and earn 5 each, 20 in all.
        Gem* gem = Place<Gem>("Gem", 2.0f + 2.0f * i);
        gem->model = Child(gem, "Model");
        gem->fx = Child(gem, "Fx");
        gems.push_back(gem);
    }
    // Its box spans x 5 to 7; touching it would raise the total to 25.
    Place<Gem>("Gem aside", 4, 6);  // off the character's path
    Frames(1);
    Walk(10);
    EXPECT_EQ(Gem::Earned, 20);
    for (Gem* gem : gems) {
        EXPECT_FALSE(gem->col->IsEnabled());
        EXPECT_FALSE(gem->model->IsActiveSelf());
        EXPECT_TRUE(gem->fx->IsActiveSelf());
    }
    EXPECT_EQ(Sounds(), (Strings{"collect", "collect", "collect", "collect"}));
}

TEST_F(HazardTest, TheShippedBombExplodesInFireAndSmokeWhenHit) {
    MakeCharacter();
    body->CalculateTall("+50");
    body->CalculateWeight("+50");  // survives the bomb's cut
    auto prop = engine::Resources::LoadTemplate("Props/Bomb");
    ASSERT_NE(prop, nullptr);
    Bomb* bomb = prop->Instantiate({0, 0, 2}, engine::Quaternion::Identity())->GetComponent<Bomb>();
    ASSERT_NE(bomb, nullptr);
    ASSERT_TRUE(bomb->fx);
    const std::vector<engine::ParticleSystem*> effects = bomb->fx->GetComponentsInChildren<engine::ParticleSystem>(true);
    ASSERT_EQ(effects.size(), 2u) << "the fire and its smoke";
    Frames(1);
    for (const engine::ParticleSystem* effect : effects) EXPECT_FALSE(effect->IsPlaying()) << "hidden until hit";
    Walk(4);
    ASSERT_FALSE(bomb->col->IsEnabled()) << "the character never reached the bomb";
    for (engine::ParticleSystem* effect : effects) {
        SCOPED_TRACE(effect->GetGameObject()->GetName());
        ASSERT_TRUE(effect->IsActiveAndEnabled());
        EXPECT_TRUE(effect->IsPlaying());
        effect->Simulate(1.0f / 60.0f);
        EXPECT_EQ(effect->GetParticleCount(), effect->burst) << "thrown at once";
        EXPECT_LT(effect->endColor.a, effect->startColor.a) << "fades";
    }
    const engine::Color fire = effects[0]->startColor;
    EXPECT_GT(fire.r, fire.b) << "the fire is warm";
    EXPECT_LT(effects[1]->gravity, 0) << "the smoke rises";
}

TEST_F(HazardTest, TheShippedGemBurstsInItsColourWhenTaken) {
    MakeCharacter(false);
    auto prop = engine::Resources::LoadTemplate("Props/Gem");
    ASSERT_NE(prop, nullptr);
    Gem* gem = prop->Instantiate({0, 0, 2}, engine::Quaternion::Identity())->GetComponent<Gem>();
    ASSERT_NE(gem, nullptr);
    ASSERT_TRUE(gem->fx);
    auto* burst = gem->fx->GetComponent<engine::ParticleSystem>();
    ASSERT_NE(burst, nullptr);
    Frames(1);
    EXPECT_FALSE(burst->IsPlaying()) << "hidden until taken";
    Walk(4);
    ASSERT_EQ(Gem::Earned, Gem::VALUE);
    ASSERT_TRUE(burst->IsActiveAndEnabled());
    EXPECT_TRUE(burst->IsPlaying());
    // No renderer here, as in a headless run: nothing was simulated for it.
    EXPECT_EQ(burst->GetCapacity(), 0u);
    // Simulated as the renderer would, the whole burst comes out at once, in the jewel's hue (green
    // and blue over red, as the jewel's material) and thrown clear of the character.
    burst->Simulate(1.0f / 60.0f);
    EXPECT_GE(burst->GetParticleCount(), 12);
    EXPECT_EQ(burst->GetParticleCount(), burst->burst);
    const engine::Transform* model = gem->model->GetTransform();
    const GameObject* jewel = nullptr;
    for (size_t i = 0; i < model->GetChildCount(); ++i)
        if (model->GetChild(i)->GetGameObject()->GetName() == "Jewel") jewel = model->GetChild(i)->GetGameObject();
    ASSERT_NE(jewel, nullptr);
    const engine::Color hue = jewel->GetComponent<engine::MeshRenderer>()->materials[0]->color;
    for (const engine::Color& c : {burst->startColor, hue}) {
        EXPECT_GT(c.g, c.r);
        EXPECT_GT(c.b, c.r);
    }
    EXPECT_GE(burst->startSize, 0.3f) << "seen at phone size";
    EXPECT_LT(burst->endColor.a, burst->startColor.a) << "fades";
    EXPECT_EQ(burst->simulationSpace, engine::ParticleSpace::World) << "stays where the gem was";
}

TEST_F(HazardTest, HazardsAreContentTypes) {
    for (const char* name : {"Barrier", "Bomb", "Cutter", "Kicker", "Gem", "Patrol", "Spin", "BillboardObject"})
        EXPECT_NE(engine::TypeRegistry::Find(name), nullptr) << name;
}

}  // namespace
}  // namespace leveltest
