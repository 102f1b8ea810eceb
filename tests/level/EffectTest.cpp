// The shipped props' effects, each fired by its own event: the prop is loaded from content, the
// character runs into it, and the effect's emitters are seen to burst (simulated by hand, as the
// renderer would; a headless run simulates nothing). Also who shakes the camera and who rumbles.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/log/Log.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextMesh.h"
#include "level/Barrier.h"
#include "level/Cutter.h"
#include "level/FinishLine.h"
#include "level/FormulaGate.h"
#include "level/Gem.h"
#include "level/Kicker.h"
#include "level/LevelFixture.h"
#include "level/RisingText.h"
#include "player/CameraController.h"
#include "player/PlayerController.h"
#include "playerdata/UserSettings.h"
#include "services/Vibration.h"
#include "support/FakeHaptics.h"

namespace leveltest {
namespace {

class EffectTest : public LevelFixture {
protected:
    /// The cases of a table share one world: each starts with the run's values as a new level has them.
    static void NewRun() {
        Gem::Earned = 0;
        FinishLine::Finished = false;
        PlayerController::CanSwipe = true;
        Barrier::pushLeft = true;
    }

    /// The shipped prop `name` placed at (x, 0, z), or nullptr.
    GameObject* PlaceProp(const std::string& name, float z, float x = 0) {
        auto prop = engine::Resources::LoadTemplate("Props/" + name);
        EXPECT_NE(prop, nullptr) << name;
        return prop ? prop->Instantiate({x, 0, z}, engine::Quaternion::Identity()) : nullptr;
    }

    /// Every emitter of `fx` (itself and below) is shown, playing, and throws particles at once.
    static void ExpectBursts(const GameObject* fx) {
        ASSERT_NE(fx, nullptr);
        EXPECT_TRUE(fx->IsActiveInHierarchy());
        const std::vector<engine::ParticleSystem*> emitters = fx->GetComponentsInChildren<engine::ParticleSystem>(true);
        ASSERT_FALSE(emitters.empty()) << fx->GetName() << " has no emitter";
        for (engine::ParticleSystem* emitter : emitters) {
            SCOPED_TRACE(emitter->GetGameObject()->GetName());
            EXPECT_TRUE(emitter->IsPlaying());
            emitter->Simulate(1.0f / 60.0f);
            EXPECT_GT(emitter->GetParticleCount(), 0);
            EXPECT_GE(emitter->startSize, 0.3f) << "seen at phone size";
            EXPECT_LT(emitter->endColor.a, emitter->startColor.a) << "fades";
        }
    }

    /// No emitter of `fx` plays.
    static void ExpectQuiet(const GameObject* fx) {
        ASSERT_NE(fx, nullptr);
        for (const engine::ParticleSystem* emitter : fx->GetComponentsInChildren<engine::ParticleSystem>(true))
            EXPECT_FALSE(emitter->IsActiveAndEnabled()) << emitter->GetGameObject()->GetName();
    }

    /// A camera with its controller following the character, as the levels carry them.
    CameraController* MakeCamera() {
        GameObject* view = GameObject::Create("Camera");
        view->GetTransform()->SetPosition({0, 6, -8});
        view->AddComponent<engine::Camera>();
        auto* follow = view->AddComponent<CameraController>();
        follow->SetTarget(character);
        return follow;
    }
};

// Each gate shows one panel, and its pass bursts in that panel's colour where the gate stood, although
// the pass hides the gate and all below it.
TEST_F(EffectTest, AGatePassBurstsInTheColourOfItsPanel) {
    struct Case {
        const char* prop;
        const char* calculation;
        bool red;
    };
    for (const Case& c : {Case{"TallGateBlue", "+20", false}, Case{"TallGateRed", "/2", true},
                          Case{"WeightGateBlue", "+20", false}, Case{"WeightGateRed", "-10", true},
                          Case{"WeightGateBlue", "-5", true}}) {
        SCOPED_TRACE(std::string(c.prop) + " " + c.calculation);
        NewRun();
        MakeCharacter();
        body->CalculateTall("+50");
        body->CalculateWeight("+50");
        GameObject* prop = PlaceProp(c.prop, 3, 0.4f);
        ASSERT_NE(prop, nullptr);
        auto* gate = prop->GetComponent<FormulaGate>();
        ASSERT_NE(gate, nullptr);
        gate->calculation = c.calculation;
        gate->ApplyDisplay();
        ASSERT_TRUE(gate->redFx && gate->blueFx);
        Frames(1);
        ExpectQuiet(gate->redFx.Get());
        ExpectQuiet(gate->blueFx.Get());
        const GameObject* panel = c.red ? gate->red.Get() : gate->blue.Get();
        const engine::Color shown = panel->GetComponent<engine::MeshRenderer>()->materials[0]->color;
        const Vector3 gateAt = prop->GetTransform()->GetPosition();
        Walk(4);
        ASSERT_FALSE(prop->IsActiveSelf()) << "the character never passed the gate";
        GameObject* fx = c.red ? gate->redFx.Get() : gate->blueFx.Get();
        ExpectBursts(fx);
        ExpectQuiet(c.red ? gate->blueFx.Get() : gate->redFx.Get());
        const engine::Color burst = fx->GetComponent<engine::ParticleSystem>()->startColor;
        if (c.red) {
            EXPECT_GT(shown.r, shown.b);
            EXPECT_GT(burst.r, burst.b);
        } else {
            EXPECT_GT(shown.b, shown.r);
            EXPECT_GT(burst.b, burst.r);
        }
        const Vector3 fxAt = fx->GetTransform()->GetPosition();
        EXPECT_NEAR(fxAt.x, gateAt.x, 1e-4) << "at the gate";
        EXPECT_NEAR(fxAt.z, gateAt.z, 1e-4);
        world.Destroy(character);
        world.Destroy(prop);
        Frames(1);
    }
}

TEST_F(EffectTest, AKnockedBarrierThrowsItsDebrisWhereItStood) {
    MakeCharacter();
    body->CalculateTall("+50");
    GameObject* prop = PlaceProp("Barrier", 3);
    auto* barrier = prop->GetComponent<Barrier>();
    ASSERT_TRUE(barrier && barrier->fx);
    Frames(1);
    ExpectQuiet(barrier->fx.Get());
    Walk(3);
    ASSERT_FALSE(barrier->active) << "never hit";
    ExpectBursts(barrier->fx.Get());
    for (const engine::ParticleSystem* emitter : barrier->fx->GetComponentsInChildren<engine::ParticleSystem>(true))
        EXPECT_EQ(emitter->simulationSpace, engine::ParticleSpace::World) << "left behind as the wall flies";
}

TEST_F(EffectTest, ACutThrowsSparksAndThePieceFliesOffAndLands) {
    MakeCharacter();
    body->CalculateTall("+50");
    GameObject* prop = PlaceProp("Cutter", 3, 0.5f);
    auto* cutter = prop->GetComponent<Cutter>();
    ASSERT_TRUE(cutter && cutter->sparks && cutter->fx);
    Frames(40);
    ExpectQuiet(cutter->sparks.Get());
    engine::Transform* piece = cutter->fx->GetTransform();
    const Vector3 start = piece->GetPosition();  // the blade's height: where the piece is dropped
    const engine::Quaternion startTurn = piece->GetRotation();
    engine::LogCapture log;  // the "cut" trace
    float highest = start.y;
    for (int i = 0; i < 12 && cutter->col->IsEnabled(); ++i) Walk(0.25f);
    ASSERT_FALSE(cutter->col->IsEnabled()) << "never cut";
    ExpectBursts(cutter->sparks.Get());
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        highest = std::max(highest, piece->GetPosition().y);
    }
    EXPECT_GT(highest, start.y + 1) << "it flew";
    const Vector3 landed = piece->GetPosition();
    EXPECT_NEAR(landed.y, start.y, 0.05f) << "back down";
    EXPECT_LT(landed.x, start.x - 1.5f) << "out to the side the character passed (it ran left of the blade)";
    EXPECT_LT(engine::Quaternion::Dot(startTurn, piece->GetRotation()), 0.2f) << "tumbled over";
}

TEST_F(EffectTest, DustBurstsWhereAKickersJumpLands) {
    MakeCharacter(false);
    controller->jumpVelocity = 4;  // a short hop
    GameObject* prop = PlaceProp("Kicker", 2);
    auto* kicker = prop->GetComponent<Kicker>();
    ASSERT_TRUE(kicker && kicker->dust);
    Frames(1);
    ExpectQuiet(kicker->dust.Get());
    Walk(2.5f);
    ASSERT_TRUE(controller->jumping);
    ExpectQuiet(kicker->dust.Get());  // not at take-off
    for (int i = 0; i < 120 && controller->jumping; ++i) Frames(1);
    ASSERT_FALSE(controller->jumping);
    Frames(1);
    ExpectBursts(kicker->dust.Get());
    const Vector3 dust = kicker->dust->GetTransform()->GetPosition();
    const Vector3 feet = character->GetTransform()->GetPosition();
    EXPECT_NEAR(dust.z, feet.z, 0.5f) << "at the landing, not at the kicker";
    EXPECT_GT(dust.z, prop->GetTransform()->GetPosition().z + 1);
}

// The gem's pop says what the gem paid, rises and fades where the gem was, and hides itself.
TEST_F(EffectTest, ATakenGemPopsItsValueWhichRisesFadesAndHides) {
    MakeCharacter(false);
    GameObject* prop = PlaceProp("Gem", 2);
    auto* gem = prop->GetComponent<Gem>();
    ASSERT_TRUE(gem && gem->pop);
    Frames(1);
    engine::TextMesh* pop = gem->pop.Get();
    EXPECT_EQ(pop->text, "+" + std::to_string(Gem::VALUE));
    EXPECT_FALSE(pop->GetGameObject()->IsActiveSelf());
    const Vector3 start = pop->GetTransform()->GetPosition();
    Walk(3);
    ASSERT_EQ(Gem::Earned, Gem::VALUE);
    ASSERT_TRUE(pop->GetGameObject()->IsActiveInHierarchy());
    auto* rising = pop->GetGameObject()->GetComponent<RisingText>();
    ASSERT_NE(rising, nullptr);
    Frames(static_cast<int>(rising->time * 60 * 0.75f) - 12);  // past half its time
    EXPECT_GT(pop->GetTransform()->GetPosition().y, start.y + 0.5f * rising->rise);
    EXPECT_LT(pop->color.a, 0.9f);
    EXPECT_GT(pop->color.a, 0.0f);
    Frames(static_cast<int>(rising->time * 60));
    EXPECT_FALSE(pop->GetGameObject()->IsActiveSelf());
    EXPECT_NEAR(pop->GetTransform()->GetPosition().y, start.y, 1e-4) << "ready to pop again";
}

TEST_F(EffectTest, TheScalerShimmersWhenTaken) {
    MakeCharacter();
    GameObject* prop = PlaceProp("Scaler", 2);
    auto* scaler = prop->GetComponentInChildren<engine::ParticleSystem>(true);
    ASSERT_NE(scaler, nullptr) << "the scaler's effect is empty";
    Frames(1);
    ExpectQuiet(scaler->GetGameObject());
    Walk(3);
    ExpectBursts(scaler->GetGameObject());
}

// Confetti over the line as the character crosses it, and a longer shower at the kick that is still
// falling when the result screen opens over it.
TEST_F(EffectTest, TheFinishThrowsConfettiAtTheLineAndAtTheKick) {
    MakeCharacter();
    GameObject* prop = PlaceProp("Finish", 2);
    auto* finish = prop->GetComponent<FinishLine>();
    ASSERT_NE(finish, nullptr);
    ASSERT_EQ(finish->lineFx.size(), 1u);
    ASSERT_EQ(finish->fx.size(), 1u);
    Frames(1);
    ExpectQuiet(finish->lineFx[0].Get());
    ExpectQuiet(finish->fx[0].Get());
    Walk(2.5f);
    ASSERT_TRUE(FinishLine::Finished);
    ExpectBursts(finish->lineFx[0].Get());
    ExpectQuiet(finish->fx[0].Get());
    std::vector<engine::Color> colours;
    for (const engine::ParticleSystem* piece : finish->lineFx[0]->GetComponentsInChildren<engine::ParticleSystem>(true))
        colours.push_back(piece->startColor);
    EXPECT_GE(colours.size(), 3u) << "confetti comes in colours";
    Frames(static_cast<int>(FinishLine::rushTime * 60) + 2);
    ExpectBursts(finish->fx[0].Get());
    for (const engine::ParticleSystem* shower : finish->fx[0]->GetComponentsInChildren<engine::ParticleSystem>(true))
        EXPECT_GE(shower->duration, 3) << "falls on into the result screen";
}

// Hazards and a killing formula shake the camera; gates, gems and the finish do not. The shake is on
// the view only: the camera object stays where it follows the character.
TEST_F(EffectTest, HazardsAndAFatalHitShakeTheViewNotTheCameraObject) {
    struct Case {
        const char* prop;
        const char* calculation;  // the body's girth and height before it, as formulas
        bool shakes;
    };
    for (const Case& c : {Case{"Bomb", "+50", true}, Case{"Barrier", "+50", true}, Case{"Cutter", "+50", true},
                          Case{"WeightGateRed", "-19", true},  // kills
                          Case{"WeightGateRed", "+50", false}, Case{"Gem", "+50", false}}) {
        SCOPED_TRACE(std::string(c.prop) + " on " + c.calculation);
        NewRun();
        MakeCharacter();
        body->CalculateTall("+50");
        body->CalculateWeight(c.calculation);
        CameraController* follow = MakeCamera();
        auto* view = follow->GetComponent<engine::Camera>();
        GameObject* prop = PlaceProp(c.prop, 3);
        if (auto* gate = prop->GetComponent<FormulaGate>()) gate->calculation = "-1";
        engine::LogCapture log;
        Frames(30);
        bool shook = false;
        for (float walked = 0; walked < 4; walked += 0.25f) {
            capsule->Move({0, 0, 0.25f});
            world.Frame(FRAME);
            shook = shook || view->viewOffset.SqrMagnitude() > 0;
            // Where the controller alone puts it: the character's height and depth plus the offset.
            const Vector3 followed = character->GetTransform()->GetPosition() + follow->offset;
            EXPECT_NEAR(follow->GetTransform()->GetPosition().y, followed.y, 1e-4);
            EXPECT_NEAR(follow->GetTransform()->GetPosition().z, followed.z, 1e-4);
        }
        EXPECT_EQ(shook, c.shakes);
        Frames(static_cast<int>(CameraController::SHAKE_TIME * 60) + 2);
        EXPECT_EQ(view->viewOffset.SqrMagnitude(), 0) << "settles";
        world.Destroy(character);
        world.Destroy(prop);
        world.Destroy(follow->GetGameObject());
        Frames(1);
    }
}

// With the vibration setting on, hazards, a killing formula and the finish rumble; gems and harmless
// gates never do; with it off nothing does.
TEST_F(EffectTest, HitsAndTheFinishRumbleWhileVibrationIsOn) {
    struct Case {
        const char* prop;
        const char* girth;  // the body's girth before it, as a formula
        float strength;     // 0: no rumble
    };
    const std::vector<Case> cases = {
        {"Bomb", "+50", Vibration::HIT_STRENGTH},         {"Barrier", "+50", Vibration::HIT_STRENGTH},
        {"Cutter", "+50", Vibration::HIT_STRENGTH},       {"WeightGateRed", "-10", Vibration::HIT_STRENGTH},
        {"Finish", "+50", Vibration::FINISH_STRENGTH},    {"WeightGateRed", "+50", 0},
        {"Gem", "+50", 0},                                {"TallGateBlue", "+50", 0}};
    for (const bool on : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.prop) + (on ? " on" : " off"));
            NewRun();
            UserSettings::Instance()->VibrateOn(on);
            const auto rumbles = test::FakeHaptics::Install(world);
            MakeCharacter();
            body->CalculateTall("+50");
            body->CalculateWeight(c.girth);
            GameObject* prop = PlaceProp(c.prop, 3);
            engine::LogCapture log;
            Frames(30);
            Walk(4);
            if (!on || c.strength == 0) {
                EXPECT_TRUE(rumbles->empty());
            } else {
                ASSERT_FALSE(rumbles->empty());
                EXPECT_EQ(rumbles->front().strength, c.strength);
                EXPECT_EQ(rumbles->front().milliseconds, c.strength == Vibration::FINISH_STRENGTH
                                                             ? Vibration::FINISH_MILLISECONDS
                                                             : Vibration::HIT_MILLISECONDS);
            }
            world.Destroy(character);
            world.Destroy(prop);
            Frames(1);
        }
    }
}

}  // namespace
}  // namespace leveltest
