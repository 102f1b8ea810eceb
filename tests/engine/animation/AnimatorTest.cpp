/*
 * Steps an animator's state machine at 60 frames a second and checks which state, clip and time it
 * reports. The fixture binds the controller from SkinController to a fresh animator for each test;
 * a test then sets triggers, which the next frame acts on, runs frames and reads the result. The
 * last test loads a controller from JSON text instead, with faults planted in it, and checks that
 * the good entries still run while the faulty ones are named in the log.
 */
#include "engine/animation/Animator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/FieldCode.h"
#include "engine/content/Template.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"

using engine::Animator;
using engine::AnimatorController;
using engine::AnimatorState;
using engine::AnimatorTransition;

namespace {

/// A skin's state machine: idle and run loop, jump plays once into fall, kick plays once back to run.
AnimatorController SkinController() {
    AnimatorController c;
    c.defaultState = "idle";
    // The fields are name, length in seconds, loop and clip. At 60 frames a second "jump" lasts 30
    // frames and "kick" 15, and the frame counts in the tests depend on that.
    c.states = {{"idle", 1.0f, true, "Idle"}, {"run", 0.5f, true, "Run"}, {"jump", 0.5f, false, "Jump"},
                {"fall", 1.0f, true, "Fall"}, {"kick", 0.25f, false, "Kick"}};
    // The fields are from, to, trigger and whether completion fires it. "*" matches any current
    // state; the entries without a trigger wait for their one-shot source to finish.
    c.transitions = {
        {"idle", "run", "run", false}, {"run", "idle", "idle", false},
        {"*", "jump", "jump", false},  {"jump", "fall", "", true},
        {"fall", "run", "run", false}, {"*", "kick", "kick", false},
        // Never taken: the any-state transition on "kick" comes first.
        {"run", "idle", "kick", false}, {"kick", "run", "", true},
    };
    return c;
}

class AnimatorTest : public testing::Test {
protected:
    void SetUp() override {
        animator = world.CreateGameObject("Skin")->AddComponent<Animator>();
        animator->controller = SkinController();
        // Comes last, so that the machine starts in the default state of the controller just
        // assigned.
        animator->Rebind();
    }
    void RunFrames(int count) {
        for (int i = 0; i < count; ++i) world.Frame(1.0 / 60.0);
    }

    // The clip names are labels here: their "not found" warnings would only be noise.
    engine::LogCapture quiet;
    // Built after the log capture and destroyed before it, so lines logged during teardown are
    // captured as well.
    engine::World world;
    Animator* animator = nullptr;
};

TEST_F(AnimatorTest, TriggersMoveBetweenStatesAndAreTakenByTheTransition) {
    EXPECT_EQ(animator->GetCurrentStateName(), "idle");
    EXPECT_EQ(animator->GetCurrentClip(), "Idle");
    RunFrames(3);
    EXPECT_NEAR(animator->GetNormalizedTime(), 3.0 / 60.0, 1e-6);

    animator->SetTrigger("run");
    RunFrames(1);
    EXPECT_EQ(animator->GetCurrentStateName(), "run");
    EXPECT_FALSE(animator->IsTriggerSet("run"));
    EXPECT_NEAR(animator->GetNormalizedTime(), (1.0 / 60.0) / 0.5, 1e-6) << "entered at 0, then played this frame";

    // A looping state runs on past one pass; speed scales the play rate.
    animator->speed = 2;
    RunFrames(30);
    // One frame at speed 1 and 30 at speed 2 are worth 61 frames: 61 / 60 / 0.5 is about 2.03.
    // Normalised time counts passes and is not wrapped back to the range 0 to 1.
    EXPECT_NEAR(animator->GetNormalizedTime(), (1.0 + 60.0) / 60.0 / 0.5, 1e-5);
    EXPECT_FALSE(animator->IsStateCompleted());

    animator->SetTrigger("idle");
    RunFrames(1);
    EXPECT_EQ(animator->GetCurrentStateName(), "idle");
}

TEST_F(AnimatorTest, AnyStateTransitionsComeFirstAndRestartTheirState) {
    animator->SetTrigger("run");
    RunFrames(1);
    animator->SetTrigger("kick");  // "run" -> "idle" on "kick" is listed too, but any-state wins
    RunFrames(1);
    EXPECT_EQ(animator->GetCurrentStateName(), "kick");

    animator->SetTrigger("jump");
    // The any-state entry takes "jump" out of "kick" before the kick's 15 frames are over. Ten
    // frames stay within the jump's 30, so it is still running when its trigger is set again.
    RunFrames(10);
    EXPECT_EQ(animator->GetCurrentStateName(), "jump");
    animator->SetTrigger("jump");  // from any state, the current one included: jump starts over
    RunFrames(1);
    EXPECT_EQ(animator->GetCurrentStateName(), "jump");
    // One frame, not 11: the state was entered anew instead of carrying on from 10 / 60.
    EXPECT_NEAR(animator->GetStateTime(), 1.0 / 60.0, 1e-6);
}

TEST_F(AnimatorTest, AOneShotStateCompletesAtItsLengthThenTakesItsCompletionTransition) {
    std::vector<std::string> completed;
    // Stays registered for the whole test, so it records the kick further down too, beside the
    // second listener.
    animator->OnStateCompleted([&](const std::string& state) { completed.push_back(state); });

    animator->SetTrigger("jump");
    RunFrames(29);  // 0.5 s is 30 frames, counting the one the state was entered in
    EXPECT_EQ(animator->GetCurrentStateName(), "jump");
    EXPECT_NEAR(animator->GetNormalizedTime(), 29.0 / 30.0, 1e-5);
    EXPECT_TRUE(completed.empty());
    // The 30th frame completes the jump, calls the listener and takes the completion transition,
    // all within that one frame.
    RunFrames(1);
    EXPECT_EQ(completed, (std::vector<std::string>{"jump"}));
    EXPECT_EQ(animator->GetCurrentStateName(), "fall");
    // A state entered by trigger plays in its entry frame, but one entered on completion is still
    // at 0 when the frame ends.
    EXPECT_EQ(animator->GetNormalizedTime(), 0);
    // Two seconds are two full passes of the 1 s "fall".
    RunFrames(120);
    EXPECT_EQ(completed.size(), 1u) << "a looping state never completes";

    // A listener that moves the machine itself decides what comes next.
    animator->OnStateCompleted([&](const std::string& state) {
        if (state == "kick") animator->Play("idle");
    });
    animator->SetTrigger("kick");
    RunFrames(15);
    EXPECT_EQ(completed, (std::vector<std::string>{"jump", "kick"}));
    // Without the Play call in the listener, the kick's own completion transition would have led
    // to "run".
    EXPECT_EQ(animator->GetCurrentStateName(), "idle");
}

TEST_F(AnimatorTest, ATriggerNoTransitionUsesStaysSetUntilOneDoesOrItIsReset) {
    animator->SetTrigger("idle");  // already idle: nothing leaves idle on "idle"
    RunFrames(30);
    EXPECT_TRUE(animator->IsTriggerSet("idle"));
    animator->SetTrigger("run");
    // Both triggers are set, but idle has no use for "idle", so "run" is taken first. The frame
    // stops after that one transition, and the leftover trigger fires in the next.
    RunFrames(1);
    EXPECT_EQ(animator->GetCurrentStateName(), "run");
    RunFrames(1);
    EXPECT_EQ(animator->GetCurrentStateName(), "idle") << "the old trigger fired as soon as a state used it";

    animator->SetTrigger("idle");
    animator->ResetTrigger("idle");
    animator->SetTrigger("run");
    // Two frames, because an "idle" trigger still pending would need the second one to leave
    // "run", as happened above.
    RunFrames(2);
    EXPECT_EQ(animator->GetCurrentStateName(), "run");
    EXPECT_FALSE(animator->IsTriggerSet("idle"));
}

TEST(AnimatorContentTest, AControllerFromATemplateKeepsItsGoodPartsAndNamesTheFaultyOnes) {
    // The template names its component by the string "Animator", so the type is registered before
    // the text is parsed.
    engine::TypeRegistry::Register<Animator>();
    engine::World world;
    engine::LogCapture log;
    // States 2 and 3 and transitions 1 to 4 carry one fault each, counted from 0; states 0 and 1
    // and transition 0 are good and must survive.
    auto skin = engine::Template::Parse("Skins/Test", R"({
      "name": "Player", "children": [{"name": "Skin", "components": [{"type": "Animator", "fields": {
        "speed": 1.5,
        "controller": {"defaultState": "idle", "states": [
          {"name": "idle", "length": 1, "loop": true, "clip": "Idle"},
          {"name": "knock", "length": 0.4, "loop": false, "clip": "Knock"},
          {"name": "idle", "length": 3},
          {"name": "stop", "length": 0, "loop": true}],
        "transitions": [
          {"from": "*", "to": "knock", "trigger": "knock"},
          {"from": "knock", "to": "stopp", "onComplete": true},
          {"from": "idle", "to": "knock", "onComplete": true},
          {"from": "", "to": "idle", "trigger": "stop"},
          {"from": "knock", "to": "idle"}]}}}]}]})",
                                         "Skins/Test.json");
    ASSERT_TRUE(skin);
    engine::GameObject* player = skin->Instantiate();
    auto* animator = player->Find("Skin")->GetComponent<Animator>();
    ASSERT_TRUE(animator);
    EXPECT_EQ(animator->speed, 1.5f);
    EXPECT_EQ(animator->GetCurrentStateName(), "idle");
    // Tells the two "idle" entries apart: the duplicate names no clip, so "Idle" shows that the
    // first one was kept.
    EXPECT_EQ(animator->GetCurrentClip(), "Idle");

    // Indices follow the order in the JSON and count the rejected entries too, so the last
    // transition is number 4 although faulty ones come before it.
    const char* problems[] = {
        "Animator on 'Player/Skin', state 2: a second state named 'idle'",
        "state 3 ('stop'): a looping state needs a length above 0; it plays once",
        "transition 1 ('knock' -> 'stopp'): no state 'stopp'; it is left out",
        "transition 2 ('idle' -> 'knock'): 'idle' loops and never completes; it is left out",
        "transition 3 ('' -> 'idle'): no \"from\" state (use \"*\" for any state)",
        "transition 4 ('knock' -> 'idle'): it needs a \"trigger\" or \"onComplete\": true",
    };
    for (const char* problem : problems) EXPECT_TRUE(log.Contains(engine::LogLevel::Error, problem)) << problem;
    // Pins the number of errors to 6, so a false alarm about a good entry fails the test as well.
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), std::size(problems));

    animator->SetTrigger("knock");
    world.Frame(1.0 / 60.0);
    EXPECT_EQ(animator->GetCurrentClip(), "Knock");
    // Each frame plays 1.5 / 60 = 0.025 s, and 0.4 / 0.025 = 16. With 31 frames in all the state
    // is well past its end, to show that it holds there.
    for (int i = 0; i < 30; ++i) world.Frame(1.0 / 60.0);
    EXPECT_TRUE(animator->IsStateCompleted()) << "0.4 s at speed 1.5 is 16 frames";
    EXPECT_EQ(animator->GetCurrentStateName(), "knock") << "its faulty completion transition was left out";
    // Unclamped, 31 * 0.025 / 0.4 would be about 1.94; a one-shot state stops at exactly 1.
    EXPECT_EQ(animator->GetNormalizedTime(), 1);
}

}  // namespace
