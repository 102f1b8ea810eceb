/*
 * Tests how formulas change a player's height and girth, how the model is animated there, and how
 * a body dies. The set-up builds a road and a character and runs one frame; a test then applies
 * formulas and counts frames. A formula changes the stored hundredths at once, while the shown
 * model follows over 0.45 s. Death is split in the same way: a killing formula marks the body
 * dead, stops the finish and sets the fall trigger within the call, but the thrown head, the
 * frozen steering and the result scene wait for the animation's completion. Tests therefore look
 * right after the call and again some frames later.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/log/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/tween/Tweens.h"
#include "level/FinishLine.h"
#include "player/Formula.h"
#include "player/PlayerFixture.h"
#include "player/ProceduralBody.h"
#include "player/SplineController.h"

using engine::LogCapture;
using engine::LogLevel;
using playertest::FRAME;
using playertest::PlayerFixture;

namespace {

/// Frames a body animation of 0.45 s takes at 60 fps, with one to spare.
constexpr int ANIMATION_FRAMES = 28;

// The value of the body a case works on; `Apply` turns it into the matching call.
enum class Channel { Tall, Weight };

// Gives a test a loaded character in its base state, 20 hundredths of both height and girth, plus
// short ways to read what the model shows.
class PlayerTest : public PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        MakeRoad();
        MakeCharacter();
        player = loader->Player();
        // A fatal failure in `SetUp` keeps GoogleTest from running the test's body, so the tests
        // can use `player` without a check of their own.
        ASSERT_NE(player, nullptr);
        world.Frame(FRAME);
    }

    void Apply(Channel channel, const std::string& formula) {
        if (channel == Channel::Tall) {
            player->CalculateTall(formula);
        } else {
            player->CalculateWeight(formula);
        }
    }
    // What the model shows, not what is stored. The two are on different scales, as a stored
    // height of 0.2 shows as 0.04, and they drift apart while an animation runs.
    float Stretch() const { return player->splineController->tall; }
    // The weight of the body mesh's first blend shape, which runs from −20 at a stored girth of 0
    // to 100 at a girth of 1.
    float Girth() const { return player->GetBone()->GetBlendShapeWeight(0); }
    engine::GameObject* Head() const { return player->head->GetGameObject(); }

    Player* player = nullptr;
};

TEST_F(PlayerTest, TheDefaultSkinStartsAtTheBaseValuesAsAuthored) {
    EXPECT_EQ(player->GetName(), "Default");
    EXPECT_EQ(player->Tall(), 0.2f);
    EXPECT_EQ(player->Weight(), 0.2f);
    EXPECT_FALSE(player->Dead());
    EXPECT_EQ(player->capsule.Get(), controller->GetComponent<engine::CharacterController>()) << "the root's capsule";
    // The authored look matches the base values (−0.2 + 1.2 × 0.2 and −20 + 120 × 0.2).
    EXPECT_FLOAT_EQ(Stretch(), 0.04f);
    EXPECT_FLOAT_EQ(Girth(), 4);
    const engine::SkinnedMeshRenderer* body = player->GetBone();
    ASSERT_NE(body->sharedMesh, nullptr);
    EXPECT_EQ(body->sharedMesh->GetBlendShapeName(0), ProceduralBody::GIRTH_SHAPE);
    EXPECT_FALSE(body->sharedMesh->GetBoneWeights().empty()) << "skinned to the stretch handle";
    EXPECT_TRUE(player->head->IsKinematic());
    EXPECT_EQ(Head()->GetParent(), player->splineController->GetGameObject()) << "the head rides the stretch";
    EXPECT_TRUE(player->animator->IsInState("Idle"));
}

// --- Formulas ------------------------------------------------------------------------------------

struct FormulaStep {
    Channel channel;
    const char* formula;
};

// Formulas applied in order to a fresh body, and the state they lead to.
struct FormulaCase {
    // Becomes part of the test's name, so it has to be unique in its table and free of spaces and
    // punctuation.
    const char* name;
    std::vector<FormulaStep> steps;
    // Whole hundredths, as the body stores them: 20 is a height of 0.2.
    int tallHundredths;
    int weightHundredths;
    /// Where the stretch handle and the girth shape end up.
    float stretch;
    float girth;
};
// GoogleTest finds this overload through the argument's type and prints the name in its messages
// in place of the raw bytes of the struct.
void PrintTo(const FormulaCase& c, std::ostream* os) { *os << c.name; }

// Inherits the whole set-up, so each case starts with a character of its own and no case sees what
// another did to the body.
class FormulaCaseTest : public PlayerTest, public ::testing::WithParamInterface<FormulaCase> {};

TEST_P(FormulaCaseTest, StoresTheWholeHundredthsAndAnimatesTheModelThere) {
    const FormulaCase& c = GetParam();
    LogCapture log;
    for (const FormulaStep& step : c.steps) {
        Apply(step.channel, step.formula);
        // Lets the animation of one step end before the next formula is applied, so that these
        // cases test the arithmetic and not the handover between two running animations.
        Frames(ANIMATION_FRAMES);
    }
    EXPECT_EQ(player->TallHundredths(), c.tallHundredths);
    EXPECT_EQ(player->WeightHundredths(), c.weightHundredths);
    EXPECT_NEAR(Stretch(), c.stretch, 1e-5f);
    EXPECT_NEAR(Girth(), c.girth, 1e-3f);
    // The plain mean of the two values: GirthPlusTen ends with (0.2 + 0.3) × 0.5 = 0.25.
    EXPECT_FLOAT_EQ(player->Power(), (player->Tall() + player->Weight()) * 0.5f);
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0u);
    EXPECT_FALSE(player->Dead());
}

// The expected looks come from the rounded hundredths. HalvingTwentyFive stores 12, so its stretch
// is −0.2 + 1.2 × 0.12 = −0.056 and not the −0.05 of an exact 12.5. GirthDigitExtendsTheNumber
// stores 205, so its girth is −20 + 120 × 2.05 = 226, which shows that values above 100 hundredths
// are not capped.
INSTANTIATE_TEST_SUITE_P(
    Formulas, FormulaCaseTest,
    ::testing::Values(
        // 20+10 → 30: Weight 0.3, girth −20 + 120 × 0.3.
        FormulaCase{"GirthPlusTen", {{Channel::Weight, "+10"}}, 20, 30, 0.04f, 16},
        // (20)*2 → 40: Tall 0.4, stretch −0.2 + 1.2 × 0.4.
        FormulaCase{"HeightDoubled", {{Channel::Tall, "*2"}}, 40, 20, 0.28f, 4},
        // (25)/2 = 12.5 and (35)/2 = 17.5: halves go to the even neighbour.
        FormulaCase{"HalvingTwentyFive", {{Channel::Tall, "+5"}, {Channel::Tall, "/2"}}, 12, 20, -0.056f, 4},
        FormulaCase{"HalvingThirtyFive", {{Channel::Tall, "+15"}, {Channel::Tall, "/2"}}, 18, 20, 0.016f, 4},
        // Girth has no parentheses: a leading digit extends the number, 20 and 5 give 205.
        FormulaCase{"GirthDigitExtendsTheNumber", {{Channel::Weight, "5"}}, 20, 205, 0.04f, 226},
        FormulaCase{"SpacesAndBothChannels", {{Channel::Weight, "*3"}, {Channel::Tall, "+ 30"}}, 50, 60, 0.4f, 52}),
    [](const auto& info) { return std::string(info.param.name); });

struct ErrorCase {
    const char* name;
    Channel channel;
    const char* formula;
};
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class FormulaErrorTest : public PlayerTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(FormulaErrorTest, LogsTheEvaluatorsErrorAndChangesNothing) {
    const ErrorCase& c = GetParam();
    // The evaluator is asked for its own message, so the test does not depend on the wording. The
    // 20 is the value the fresh body holds, and it has to match for the two texts to agree.
    const std::string expected = c.channel == Channel::Tall ? Formula::EvaluateTall(20, c.formula).error
                                                            : Formula::EvaluateWeight(20, c.formula).error;
    // An empty error would mean that the formula is valid, and the checks below would then be
    // testing the wrong thing.
    ASSERT_FALSE(expected.empty());
    LogCapture log;
    Apply(c.channel, c.formula);
    EXPECT_EQ(log.Count(LogLevel::Error, expected), 1u);
    // The error is the sole entry, so no "Stop" trace line came with it.
    EXPECT_EQ(log.Entries().size(), 1u);
    EXPECT_FALSE(engine::Tweens::IsTweening(player)) << "no animation starts";
    EXPECT_FALSE(FinishLine::IsStopRequested());
    // Waits as long as an animation would take, so that a change arriving late would be caught as
    // well.
    Frames(ANIMATION_FRAMES);
    EXPECT_EQ(player->TallHundredths(), 20);
    EXPECT_EQ(player->WeightHundredths(), 20);
    EXPECT_FLOAT_EQ(Stretch(), 0.04f);
    EXPECT_FLOAT_EQ(Girth(), 4);
}

// Height puts the current value in parentheses, so the digit 5 gives (20)5, which is an error,
// while for girth the same digit makes 205. The displayed signs x and : are not operators of a
// formula.
INSTANTIATE_TEST_SUITE_P(Errors, FormulaErrorTest,
                         ::testing::Values(ErrorCase{"HeightDigitAfterTheParenthesis", Channel::Tall, "5"},
                                           ErrorCase{"HeightWithDisplayedTimes", Channel::Tall, "x2"},
                                           ErrorCase{"GirthWithDisplayedTimes", Channel::Weight, "x2"},
                                           ErrorCase{"GirthWithDisplayedDivide", Channel::Weight, ":2"},
                                           ErrorCase{"HeightDividedByZero", Channel::Tall, "/0"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerTest, AnEmptyFormulaIsIgnoredSilently) {
    LogCapture log;
    player->CalculateTall("");
    player->CalculateWeight("");
    // An empty text is not treated as an error either: nothing is logged at any level.
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_FALSE(engine::Tweens::IsTweening(player));
}

// --- Death ----------------------------------------------------------------------------------------

struct ThresholdCase {
    const char* name;
    Channel channel;
    const char* formula;
    bool dies;
};
void PrintTo(const ThresholdCase& c, std::ostream* os) { *os << c.name; }

class DeathThresholdTest : public PlayerTest, public ::testing::WithParamInterface<ThresholdCase> {};

TEST_P(DeathThresholdTest, TooShortOrTooThinStopsTheFinishAndFallsAtOnce) {
    const ThresholdCase& c = GetParam();
    LogCapture log;
    Apply(c.channel, c.formula);
    EXPECT_EQ(player->Dead(), c.dies);
    EXPECT_EQ(FinishLine::IsStopRequested(), c.dies);
    EXPECT_EQ(log.Count(LogLevel::Error, "Stop"), c.dies ? 1u : 0u);
    // The trigger is read before the frame and the state after it, because it takes a frame for
    // the animator to act on the trigger.
    EXPECT_EQ(player->animator->IsTriggerSet("fall"), c.dies);
    world.Frame(FRAME);
    EXPECT_EQ(player->animator->IsInState("Fall"), c.dies);
}

// Both limits belong to the dying side. From 20, −10 leaves a height of 10 hundredths and kills
// while −9 leaves 11 and does not; girth kills at 0 and lives at 1.
INSTANTIATE_TEST_SUITE_P(Thresholds, DeathThresholdTest,
                         ::testing::Values(ThresholdCase{"TallPointOneDies", Channel::Tall, "-10", true},
                                           ThresholdCase{"TallPointElevenLives", Channel::Tall, "-9", false},
                                           ThresholdCase{"GirthZeroDies", Channel::Weight, "-20", true},
                                           ThresholdCase{"GirthOneLives", Channel::Weight, "-19", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerTest, DeathTimelineOpensTheResultOnceThrowsTheHeadAndHidesTheShrunkBody) {
    LogCapture log;  // the "Stop" trace lines
    engine::GameObject* body = player->GetBone()->GetGameObject();
    player->CalculateTall("-10");
    ASSERT_TRUE(player->Dead());

    // The killing animation plays out first; nothing of the death handling happens before it completes.
    int frames = 0;
    // `lose` turns true when the death is handled. The cap of 60 frames, more than twice the
    // animation's length, ends the loop if that never happens, and the duration check below then
    // fails.
    while (!player->lose && frames < 60) {
        world.Frame(FRAME);
        ++frames;
        if (!player->lose) {
            EXPECT_TRUE(PlayerController::CanSwipe);
            EXPECT_TRUE(player->head->IsKinematic());
        }
    }
    // Time passes in whole frames, so the completion may come a frame or so away from the exact
    // duration.
    EXPECT_NEAR(frames * FRAME, Player::tweenTime, 1.5 * FRAME);
    EXPECT_FALSE(PlayerController::CanSwipe) << "steering is frozen";
    EXPECT_EQ(Head()->GetParent(), nullptr) << "the head is detached";
    EXPECT_FALSE(player->head->IsKinematic());
    const float pushed = player->head->GetVelocity().Magnitude();
    // 300 to 649 newtons for one fixed step on a 1 kg head: 6 to 13 units per second.
    EXPECT_GE(pushed, 5.9f);
    EXPECT_LE(pushed, 13.2f);
    // The scene is counted one frame after the completion that asks for it. This frame also counts
    // as the first of the shrink measured below.
    world.Frame(FRAME);
    EXPECT_EQ(LoadedScenes("Result"), 1);

    // The shrink: linear from the current girth (4) to −30 over 0.45 s, then the body hides.
    Frames(13);
    EXPECT_TRUE(body->IsActiveSelf());
    // 14 frames of the shrink have run, the one before the scene check and the 13 here, out of 27
    // for 0.45 s. That gives 4 − 34 × 14/27, about −13.6.
    EXPECT_NEAR(Girth(), 4 + (-30 - 4) * 14.0f / 27.0f, 1.5f) << "halfway, linearly";
    // Brings the shrink to 28 frames, one more than its 27.
    Frames(ANIMATION_FRAMES - 14);
    EXPECT_FALSE(body->IsActiveSelf());
    EXPECT_FLOAT_EQ(Girth(), -30);

    // Still dead: a later formula animates and its completion runs the death again, without a second result.
    player->CalculateWeight("+10");
    Frames(ANIMATION_FRAMES + 2);
    EXPECT_EQ(LoadedScenes("Result"), 1) << "the result opens once per body";
    EXPECT_TRUE(player->lose);
}

// `cause` serves three times: as the test's name, in failure messages and as the text expected
// from `DeathCause`. `kill` is a plain function pointer, so the lambdas in the table cannot
// capture anything.
struct DeathCase {
    const char* cause;
    void (*kill)(Player&);
};
void PrintTo(const DeathCase& c, std::ostream* os) { *os << c.cause; }

class DeathWayTest : public PlayerTest, public ::testing::WithParamInterface<DeathCase> {};

TEST_P(DeathWayTest, OpensTheResultOnceOneBodyAnimationLaterAndShrinksTheBodyAway) {
    // Girth alone must get there too: its animation's completion is the only one that runs the death.
    const DeathCase& c = GetParam();
    LogCapture log;
    c.kill(*player);
    EXPECT_TRUE(player->Dead());
    EXPECT_EQ(player->DeathCause(), c.cause);
    EXPECT_TRUE(player->animator->IsTriggerSet("fall"));
    // 25 frames are about 0.42 s, short of the 0.45 s animation; the four further frames below
    // make 29 and pass its end.
    Frames(ANIMATION_FRAMES - 3);
    EXPECT_FALSE(player->lose) << "nothing before the animation completes";
    EXPECT_TRUE(PlayerController::CanSwipe);
    Frames(4);
    EXPECT_TRUE(player->lose);
    EXPECT_FALSE(PlayerController::CanSwipe);
    EXPECT_EQ(Head()->GetParent(), nullptr);
    Frames(1);
    EXPECT_EQ(LoadedScenes("Result"), 1);
    // Long enough for the shrink that began at the completion, and for a second result to appear
    // if one were coming.
    Frames(ANIMATION_FRAMES);
    EXPECT_EQ(LoadedScenes("Result"), 1) << "once";
    EXPECT_FALSE(player->GetBone()->GetGameObject()->IsActiveSelf()) << "the body shrank away";
}

INSTANTIATE_TEST_SUITE_P(Ways, DeathWayTest,
                         ::testing::Values(DeathCase{"height", [](Player& body) { body.CalculateTall("-10"); }},
                                           DeathCase{"girth", [](Player& body) { body.CalculateWeight("-20"); }},
                                           DeathCase{"fall", [](Player& body) { body.Fall(); }}),
                         [](const auto& info) { return std::string(info.param.cause); });

TEST_F(PlayerTest, AFallLetsGoOfTheCharacterAndKeepsTheFirstCause) {
    player->Fall();
    EXPECT_FALSE(controller->IsEnabled()) << "nothing pulls the fallen character down for ever";
    // This girth would kill a living body and name "girth" as the cause. Neither it nor the second
    // fall may replace the cause already set.
    player->CalculateWeight("-20");
    player->Fall();
    EXPECT_EQ(player->DeathCause(), "fall");
    Frames(ANIMATION_FRAMES + 2);
    EXPECT_EQ(LoadedScenes("Result"), 1);
}

TEST_F(PlayerTest, TwoKillingFormulasInOneFrameOpenTheResultOnce) {
    LogCapture log;
    player->CalculateWeight("-20");  // a bomb: girth, then height
    // The two formulas leave a girth of 0 and a height of 5 hundredths, so each would kill by
    // itself, yet only one result may open.
    player->CalculateTall("-15");
    Frames(ANIMATION_FRAMES + 2);
    EXPECT_EQ(LoadedScenes("Result"), 1);
    EXPECT_EQ(Head()->GetParent(), nullptr);
    Frames(ANIMATION_FRAMES);
    EXPECT_FALSE(player->GetBone()->GetGameObject()->IsActiveSelf()) << "the restarted shrink still hides the body";
}

// --- Animations and the capsule --------------------------------------------------------------------

TEST_F(PlayerTest, CapsuleTakesTheModelsHeightWhenTheHeightAnimationCompletes) {
    engine::CharacterController* capsule = player->capsule.Get();
    const float before = capsule->GetHeight();
    player->CalculateTall("*2");
    // 24 of the animation's 27 frames, so its completion is still to come; the four frames after
    // the check go past it.
    Frames(ANIMATION_FRAMES - 4);
    EXPECT_EQ(capsule->GetHeight(), before) << "only the completion moves the capsule";
    Frames(4);
    const float headHeight =
        player->GetTransform()->InverseTransformPoint(player->head->GetTransform()->GetPosition()).y;
    // Stretch handle at start + (end − start) × 0.28 = y 1.56; the head 0.35 above it.
    EXPECT_NEAR(headHeight, 1.91f, 1e-4f);
    // Measured where the head stood in the completing frame: the handle places itself after the frame's
    // tweens, so that is one small last step short of the end.
    EXPECT_NEAR(capsule->GetHeight(), headHeight, 1e-3f);
    EXPECT_NE(capsule->GetHeight(), before);
    // A centre at half the height keeps the capsule's lower end at the model's origin, whatever
    // height the body takes.
    EXPECT_FLOAT_EQ(capsule->GetCenter().y, capsule->GetHeight() * 0.5f);
}

TEST_F(PlayerTest, ANewFormulaMidAnimationCancelsTheOldOneWithoutItsCompletion) {
    engine::CharacterController* capsule = player->capsule.Get();
    const float capsuleBefore = capsule->GetHeight();
    player->CalculateTall("*2");  // 0.04 → 0.28
    Frames(12);
    const float shown = Stretch();
    // Makes sure the first animation is caught midway. At either of its ends the checks below
    // could not tell a smooth handover from a jump.
    ASSERT_GT(shown, 0.1f);
    ASSERT_LT(shown, 0.28f);

    player->CalculateTall("+10");  // 50 hundredths: 0.4, from what is shown now
    world.Frame(FRAME);
    EXPECT_GT(Stretch(), shown);
    EXPECT_LT(Stretch() - shown, 0.05f) << "no jump back to the old start or ahead to an end";
    Frames(ANIMATION_FRAMES - 14);  // past the end of the first animation
    // The second animation has run 15 of its 27 frames here, so its own completion cannot have
    // touched the capsule yet. A change now could only come from the first one.
    EXPECT_EQ(capsule->GetHeight(), capsuleBefore) << "the cancelled animation's completion never ran";
    Frames(14);
    EXPECT_NEAR(Stretch(), 0.4f, 1e-5f);
    EXPECT_NE(capsule->GetHeight(), capsuleBefore);

    // Girth too: the new animation starts from the shown weight.
    player->CalculateWeight("+80");  // 100: girth 100
    Frames(10);
    const float girth = Girth();
    player->CalculateWeight("-50");  // 50: girth 40
    world.Frame(FRAME);
    EXPECT_LT(std::abs(Girth() - girth), 8.0f);
    Frames(ANIMATION_FRAMES);
    EXPECT_NEAR(Girth(), 40, 1e-3f);
}

}  // namespace
