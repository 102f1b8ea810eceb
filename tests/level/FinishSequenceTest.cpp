/*
 * Plays the finish from the contact with the line to the result screen and checks the arithmetic
 * behind it: the gem bonus and the boss's landing point. The fixture lays out a finish and runs
 * one frame. A test then sets the body's size, calls the trigger handler by hand and steps the
 * world frame by frame, reading positions, triggers, sounds and loaded scenes at chosen moments.
 * Gem::Earned and FinishLine::Finished are static and outlive a world, so they are reset where a
 * test depends on them. The remaining tests cover finishes that end early: a stop, a missing
 * layout, an incomplete player and a foreign tag.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/physics/CharacterController.h"
#include "level/FinishLine.h"
#include "level/Gem.h"
#include "player/CameraController.h"
#include "player/Player.h"
#include "player/PlayerController.h"
#include "player/PlayerFixture.h"
#include "services/SoundManager.h"

using engine::GameObject;
using engine::Vector3;
using playertest::FRAME;
using playertest::PlayerFixture;

namespace {

/// Frames of the 3.5 s rush and the 1.8 s kick jump at 60 fps.
constexpr int RUSH_FRAMES = 210;
constexpr int KICK_FRAMES = 108;

/// The character at the origin on a flat road, a following camera, and a finish laid along +z: jump
/// point at z 30, kick point at 35, the boss at 40, the landing range from z 45 (forward +z) to z 72,
/// 32 units beyond the boss.
class FinishSequenceTest : public PlayerFixture {
protected:
    static constexpr Vector3 JUMP_POINT{0, 0, 30};
    static constexpr Vector3 KICK_POINT{0, 0, 35};
    static constexpr Vector3 BOSS_START{0, 0, 40};
    static constexpr Vector3 MIN_DISTANCE{0, 0, 45};
    static constexpr Vector3 MAX_DISTANCE{0, 0, 72};

    // The links are all set before the one frame at the end, which is the line's first and clears
    // Finished, so a test must cross only after it. The played sounds are cleared last, so that
    // BlockPlayed sees only what the test itself caused.
    void SetUp() override {
        PlayerFixture::SetUp();
        Gem::Earned = 0;
        MakeRoad();
        engine::Camera* camera = MakeCamera();
        MakeCharacter();
        body = loader->Player();
        // A fatal failure here ends SetUp, and GoogleTest then skips the test's own body, so no
        // test runs with a null body.
        ASSERT_NE(body, nullptr);
        cameraController = camera->GetGameObject()->AddComponent<CameraController>();
        cameraController->SetTarget(controller->GetGameObject());

        line = GameObject::Create("Finish")->AddComponent<FinishLine>();
        line->GetTransform()->SetPosition({0, 0, 20});
        line->jumpPoint = Point("JumpPoint", JUMP_POINT);
        line->kickPoint = Point("KickPoint", KICK_POINT);
        GameObject* bossObject = GameObject::Create("Boss");
        bossObject->GetTransform()->SetPosition(BOSS_START);
        boss = bossObject->AddComponent<engine::Animator>();
        line->boss = boss;
        line->minDistance = Point("MinDistance", MIN_DISTANCE);
        line->maxDistance = Point("MaxDistance", MAX_DISTANCE);
        effect = GameObject::Create("Confetti");
        // Hidden before the line gets it, so an active effect later means that the finish switched
        // it on.
        effect->SetActive(false);
        line->fx = {effect};
        world.Frame(FRAME);
        SoundManager::Instance()->ClearPlayed();
    }

    // The point keeps the default rotation, so the landing range's forward axis is +z until a test
    // turns minDistance.
    engine::Transform* Point(const std::string& name, Vector3 position) {
        GameObject* go = GameObject::Create(name);
        go->GetTransform()->SetPosition(position);
        return go->GetTransform();
    }

    /// Sets Tall and Weight to `hundredths` (from the base 20), so Power is hundredths / 100.
    void GivePower(int hundredths) {
        // For 65 both formulas are "+45": 20 + 45 = 65 in height and in girth, whose mean over 100
        // is Power 0.65.
        body->CalculateTall("+" + std::to_string(hundredths - 20));
        body->CalculateWeight("+" + std::to_string(hundredths - 20));
    }
    // Calls the handler directly instead of walking into the trigger. The crossing therefore falls
    // on a known frame, and the rush starts from wherever the character stands, which is the
    // origin in these tests and not the line's z of 20.
    void Cross() { line->OnTriggerEnter(*controller->GetComponent<engine::CharacterController>()); }

    Vector3 CharacterPosition() const { return controller->GetTransform()->GetPosition(); }
    Vector3 BossPosition() const { return boss->GetTransform()->GetPosition(); }
    // Looks through everything played since the last clear, so it tells that the sound came at
    // some time, not when. Both the name and the number must match.
    bool BlockPlayed() const {
        const auto& played = SoundManager::Instance()->GetPlayed();
        return std::find(played.begin(), played.end(), SoundManager::PlayedSound{"block", 1}) != played.end();
    }

    // Borrowed pointers to objects living in the fixture's world. SetUp fills them again for each
    // test, and they must not be used once their object is destroyed.
    Player* body = nullptr;
    CameraController* cameraController = nullptr;
    FinishLine* line = nullptr;
    engine::Animator* boss = nullptr;
    GameObject* effect = nullptr;
};

TEST_F(FinishSequenceTest, BonusIsPowerInHundredthsRoundedHalfToEvenPlusTen) {
    struct Case {
        int32_t weight, tall;
        int bonus;
    };
    for (const Case& c : std::vector<Case>{{65, 65, 75},
                                           {20, 20, 30},
                                           {20, 85, 62},    // 52.5 goes to the even 52
                                           {5, 400, 212},   // 202.5 goes to 202
                                           {12, 13, 22},    // 12.5 goes to 12
                                           {13, 14, 24},    // 13.5 goes to 14
                                           {0, 0, 10},
                                           {-20, 15, 8},    // a body dead by girth: -2.5 goes to -2
                                           {-20, 13, 6}}) { // -3.5 goes to -4
        EXPECT_EQ(FinishLine::Bonus(c.weight, c.tall), c.bonus) << "girth " << c.weight << " height " << c.tall;
    }
    // Every pair of a wide sweep against an independent exact oracle: a double holds each half exactly
    // and nearbyint rounds halves to even.
    int mismatches = 0;
    // Negative sizes are swept too, because halves below zero must also go to the even neighbour:
    // -40 and 35 give -2.5, then -2, and a bonus of 8.
    for (int32_t weight = -40; weight <= 600; ++weight)
        for (int32_t tall = -40; tall <= 600; ++tall) {
            const int expected = static_cast<int>(std::nearbyint((weight + tall) / 2.0)) + FinishLine::FINISH_BONUS;
            // The count rises only on a mismatch, and just the first five are reported. A wrong
            // formula would otherwise print up to 641 × 641 failures.
            if (FinishLine::Bonus(weight, tall) != expected && ++mismatches <= 5)
                ADD_FAILURE() << "girth " << weight << " height " << tall << ": " << FinishLine::Bonus(weight, tall)
                              << ", expected " << expected;
        }
    EXPECT_EQ(mismatches, 0);
}

// 85 + 20 is 105, half of it is 52.5, and the even neighbour is 52, so 62 gems are paid. Power
// 0.525 has no exact float, so a bonus taken from Power × 100 could land beside the half and round
// to 53; the integer sizes avoid that.
TEST_F(FinishSequenceTest, TheFinishPaysTheExactBonusForAHalfThatAFloatProductMisrounds) {
    body->CalculateTall("+65");  // height 85, girth 20: Power × 100 = 52.5
    Gem::Earned = 0;
    Cross();
    EXPECT_EQ(Gem::Earned, 52 + FinishLine::FINISH_BONUS);
}

// Power is held to 0..1: -2 lands like 0, at 10 + 7 = 17, and 3 lands like 1, at 40. Between them
// it is a share of the way, 10 + 30 × 0.5 = 25. The spread counts in full at power 0 and not at
// all at power 1, so the boss never passes the far end.
TEST_F(FinishSequenceTest, LandingMovesFromTheRangesStartTowardsTheFarEndByPower) {
    struct Case {
        float power, spread;
        Vector3 landing;
    };
    const Vector3 forward{1, 0, 0};
    for (const Case& c : std::vector<Case>{{0, 0, {10, 0, 0}},
                                           {0, 15, {25, 0, 0}},
                                           {-2, 7, {17, 0, 0}},
                                           {0.5f, 0, {25, 0, 0}},
                                           {1, 15, {40, 0, 0}},
                                           {3, 4, {40, 0, 0}}}) {
        const Vector3 landing = FinishLine::LandingPoint({10, 0, 0}, forward, {40, 0, 0}, c.power, c.spread);
        EXPECT_NEAR(Vector3::Distance(landing, c.landing), 0, 1e-4f) << "power " << c.power << " spread " << c.spread;
    }
}

TEST_F(FinishSequenceTest, PowerPointSixtyFiveAddsSeventyFiveGems) {
    GivePower(65);
    ASSERT_FLOAT_EQ(body->Power(), 0.65f);
    // The bonus is added to the gems already earned: 20 + 65 + 10 = 95.
    Gem::Earned = 20;  // four gems on the way
    Cross();
    EXPECT_TRUE(FinishLine::Finished);
    EXPECT_EQ(Gem::Earned, 95);
    EXPECT_FALSE(controller->IsEnabled()) << "the player no longer steers";
}

TEST_F(FinishSequenceTest, TheWholeShowEndsWithTheResultScreenOpenedOnce) {
    // At Power 1 the random spread drops out, which makes the landing point and the flight time
    // exact enough to check.
    GivePower(100);  // lands the boss exactly on maxDistance, 32 units away
    Frames(30);
    Cross();
    ASSERT_TRUE(world.GetCoroutines().IsRunning(line->finishSequence));

    Frames(RUSH_FRAMES / 2);
    // After 105 of 210 frames an even rush is at z 15. It covers about 0.14 units a frame, so the
    // tolerance allows some three frames of drift.
    EXPECT_NEAR(CharacterPosition().z, JUMP_POINT.z / 2, 0.5f) << "an even rush";
    // This stops one frame short of the rush's end, and the two frames below step just past it, so
    // the effects are pinned to the moment the kick begins.
    Frames(RUSH_FRAMES / 2 - 1);
    EXPECT_FALSE(effect->IsActiveInHierarchy()) << "the effects wait for the kick";
    Frames(2);
    EXPECT_NEAR(Vector3::Distance(CharacterPosition(), JUMP_POINT), 0, 0.3f);
    EXPECT_TRUE(effect->IsActiveInHierarchy());

    Frames(KICK_FRAMES / 2);
    EXPECT_NEAR(CharacterPosition().y, 2, 0.1f) << "the kick jump's arc";
    Frames(KICK_FRAMES / 2 + 2);
    EXPECT_NEAR(Vector3::Distance(CharacterPosition(), KICK_POINT), 0, 1e-3f);
    // The kick has landed: the boss gets its trigger, the camera turns from the character to the
    // boss, and the sound is heard.
    EXPECT_TRUE(boss->IsTriggerSet("knock"));
    EXPECT_EQ(cameraController->target.Get(), boss->GetGameObject());
    ASSERT_TRUE(BlockPlayed());

    // 32 units at 16 units a second: two seconds of flight.
    int flight = 0;
    // The limit of 600 frames makes a boss that never arrives fail the flight check below instead
    // of looping forever.
    while (Vector3::Distance(BossPosition(), MAX_DISTANCE) > 1e-3f && flight < 600) {
        world.Frame(FRAME);
        ++flight;
        if (flight == 60) {
            EXPECT_NEAR(BossPosition().y, 3, 0.1f) << "halfway, at the top of the arc";
        }
    }
    EXPECT_NEAR(flight, 120, 2);
    EXPECT_NEAR(cameraController->GetTransform()->GetEulerAngles().x, 35, 0.01f);

    // The sequence needs a few frames after the landing to resume, set the last trigger and end.
    Frames(5);
    EXPECT_TRUE(boss->IsTriggerSet("stop"));
    EXPECT_FALSE(world.GetCoroutines().IsRunning(line->finishSequence));
    // Two more seconds pass before the count, so a second opening of the result screen would be
    // seen as well.
    Frames(120);
    EXPECT_EQ(LoadedScenes("Result"), 1);
    EXPECT_TRUE(FinishLine::Finished);
}

TEST_F(FinishSequenceTest, ALowPowerLandsTheBossNearTheRangesStartAlongItsForwardAxis) {
    // With forward along +x the two parts of the landing separate: z shows the share given by
    // Power and x the random step. At Power 0.11 that is z 45 + 27 × 0.11 = 47.97 and x between 0
    // and 15 × 0.89 = 13.35.
    GivePower(11);
    // The run-out turns to +x: the random step of up to 15 units goes sideways.
    line->minDistance->SetRotation(engine::Quaternion::Euler({0, 90, 0}));
    Cross();
    Frames(RUSH_FRAMES + KICK_FRAMES + 5);
    ASSERT_TRUE(BlockPlayed());
    Frames(200);
    // Read back from the body, so the expected landing uses the same Power as the finish did.
    const float power = body->Power();
    EXPECT_NEAR(BossPosition().z, MIN_DISTANCE.z + (MAX_DISTANCE.z - MIN_DISTANCE.z) * power, 1e-3f);
    EXPECT_GE(BossPosition().x, 0);
    EXPECT_LE(BossPosition().x, 15 * (1 - power) + 1e-3f);
    EXPECT_NEAR(BossPosition().y, 0, 1e-3f);
}

TEST_F(FinishSequenceTest, APlayerWithoutControllerOrBodyOnlySetsFinished) {
    struct Case {
        std::string name;
        bool controller;
    };
    for (const Case& c : std::vector<Case>{{"no controller", false}, {"no body", true}}) {
        SCOPED_TRACE(c.name);
        FinishLine::Finished = false;
        GameObject* stranger = GameObject::Create("Stranger");
        // Without this tag the contact would be ignored, and the checks below would not reach the
        // handling of an incomplete player.
        stranger->SetTag("Player");
        auto* capsule = stranger->AddComponent<engine::CharacterController>();
        if (c.controller) stranger->AddComponent<PlayerController>();
        line->OnTriggerEnter(*capsule);
        EXPECT_TRUE(FinishLine::Finished);
        EXPECT_FALSE(world.GetCoroutines().IsRunning(line->finishSequence)) << "ended at once";
        EXPECT_EQ(Gem::Earned, 0) << "no bonus";
        // Longer than the rush, the kick and the boss's flight together, so a show that had
        // started after all would have moved the boss or opened the result.
        Frames(RUSH_FRAMES + KICK_FRAMES + 200);
        EXPECT_EQ(LoadedScenes("Result"), 0);
        EXPECT_NEAR(Vector3::Distance(BossPosition(), BOSS_START), 0, 1e-4f);
        world.Destroy(stranger);
        // Removes the stranger at once, so the next case starts without it.
        world.FlushDestroyed();
    }
}

TEST_F(FinishSequenceTest, AFinishWithoutItsLayoutStillWinsTheRun) {
    // One missing link is enough: the line reports the error, skips the show and goes straight to
    // the result. The bonus is still paid, (20 + 20) / 2 + 10 = 30.
    line->boss = {};
    engine::LogCapture log;
    Cross();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "lacks its jump point, kick point, boss or landing range"));
    EXPECT_EQ(Gem::Earned, 30) << "the bonus for Power 0.2";
    EXPECT_FALSE(world.GetCoroutines().IsRunning(line->finishSequence));
    Frames(5);
    EXPECT_EQ(LoadedScenes("Result"), 1);
    EXPECT_NEAR(Vector3::Distance(CharacterPosition(), Vector3{}), 0, 0.1f) << "no rush";
}

TEST_F(FinishSequenceTest, OtherTagsDoNotFinish) {
    GameObject* crate = GameObject::Create("Crate");
    line->OnTriggerEnter(*crate->AddComponent<engine::CharacterController>());
    EXPECT_FALSE(FinishLine::Finished);
    // An empty handle shows that no sequence was ever started, which is stricter than one that has
    // already ended.
    EXPECT_FALSE(line->finishSequence);
}

TEST_F(FinishSequenceTest, AStopDuringTheRushLeavesTheCharacterWhereItIs) {
    Cross();
    Frames(60);
    const Vector3 stoppedAt = CharacterPosition();
    // After 60 of 210 frames the rush has come about 30 × 60 / 210 = 8.6 units, so the stop falls
    // well inside it.
    ASSERT_GT(stoppedAt.z, 5);
    FinishLine::Stop();  // the body died
    world.Frame(FRAME);
    EXPECT_FALSE(world.GetCoroutines().IsRunning(line->finishSequence));
    EXPECT_FALSE(line->rushTween.IsActive());
    const Vector3 afterStop = CharacterPosition();
    // Stop is only a request, which the line takes up in its next frame. The character may move by
    // one more frame of the rush, about 0.14 units, but no further.
    EXPECT_LT(afterStop.z - stoppedAt.z, 0.2f);

    Frames(RUSH_FRAMES + KICK_FRAMES + 200);
    EXPECT_NEAR(Vector3::Distance(CharacterPosition(), afterStop), 0, 1e-3f) << "no rush, no kick";
    EXPECT_FALSE(effect->IsActiveInHierarchy());
    EXPECT_FALSE(BlockPlayed());
    EXPECT_NEAR(Vector3::Distance(BossPosition(), BOSS_START), 0, 1e-4f);
    EXPECT_EQ(LoadedScenes("Result"), 0) << "the death opens it, not the finish line";
    EXPECT_TRUE(FinishLine::Finished) << "the run still counts as won";
}

}  // namespace
