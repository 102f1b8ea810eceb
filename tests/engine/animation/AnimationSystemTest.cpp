/*
 * Checks that animators and a plain animation component pose the objects beneath them, frame by
 * frame, through a running world. SetUp writes three clips to a temporary folder and builds the
 * rig; a test then adds a component, steps the world by a fixed frame time and reads the leg and
 * arm transforms back. The rest pose is set before any such component is added, and later
 * expectations fall back on it. Clip times are normalised, so the 1 s states make seconds and clip
 * time agree.
 */
#include "engine/animation/AnimationSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/animation/Animation.h"
#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/content/FieldCode.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "support/TempFolder.h"
#include "support/TestWorld.h"

using engine::Animator;
using engine::AnimatorState;
using engine::GameObject;
using engine::Vector3;

namespace {

/// Notes in LateUpdate where the leg stands, to show the frame's pose is there by then.
struct LatePoseProbe : engine::Component {
    // Has to be assigned before the first frame, because LateUpdate reads through it directly.
    engine::Transform* leg = nullptr;
    // Starts at a height no clip gives, so a LateUpdate that never ran can't pass for a posed leg.
    float seenY = -1;
    void LateUpdate() override { seenY = leg->GetLocalPosition().y; }
};

/// A rig ("Rig" with "Hips/Leg" and "Arm") in a world, and a content folder of its own for clips.
class AnimationSystemTest : public testing::Test {
protected:
    void SetUp() override {
        // An ofstream creates no folders, so this one must exist before the first WriteClip.
        std::filesystem::create_directories(base / "Animations");

        // Leg: y 1 in "Stand", 3 in "Lift"; "Swing" turns it about x 0 → 40 → 0 (linear) and lifts the arm.
        WriteClip("Stand", R"({"path": "Hips/Leg", "property": "localPosition.y", "keys": [[0, 1]]})");
        WriteClip("Lift", R"({"path": "Hips/Leg", "property": "localPosition.y", "keys": [[0, 3]]})");
        // A key is its time followed by its value: the arm's [0, 0, 2, 0] means position (0, 2, 0)
        // at time 0 and drives all three axes with one curve.
        WriteClip("Swing", R"({"path": "Hips/Leg", "property": "localRotation.x", "interpolation": "Linear",
                                "keys": [[0, 0], [0.5, 40], [1, 0]]},
                               {"path": "Arm", "property": "localPosition", "keys": [[0, 0, 2, 0]]})");

        // Curve paths start below the object that holds the animator, which is why the leg is
        // "Hips/Leg" and not "Rig/Hips/Leg"; the parent links must match them.
        rig = world.CreateGameObject("Rig");
        GameObject* hips = world.CreateGameObject("Hips");
        hips->SetParent(rig);
        leg = world.CreateGameObject("Leg");
        leg->SetParent(hips);
        // The rest height 0.5 differs from the 1 of "Stand" and the 3 of "Lift", so a test can
        // tell a resting leg from an animated one.
        leg->GetTransform()->SetLocalPosition({0.2f, 0.5f, 0});
        arm = world.CreateGameObject("Arm");
        arm->SetParent(rig);
        arm->GetTransform()->SetLocalPosition({0.5f, 1, 0});
    }

    // `curves` holds one or more curve objects joined by commas, without the array brackets, since
    // it is pasted into the JSON as it is. The stream is a temporary, so the file is flushed and
    // closed when the statement ends.
    void WriteClip(const std::string& name, const std::string& curves) const {
        std::ofstream(base / "Animations" / (name + ".json"))
            << R"({"type": "AnimationClip", "fields": {"curves": [)" << curves << "]}}";
    }
    /// An Animator on `object` with looping states of 1 s, starting in the first; trigger "go" moves
    /// from the first state to the second.
    Animator* AddAnimator(GameObject* object, std::vector<AnimatorState> states) {
        auto* animator = object->AddComponent<Animator>();
        animator->controller.states = std::move(states);
        // Names are read back from the controller because `states` has been moved from. The caller
        // must pass at least two states, as elements 0 and 1 are both used.
        animator->controller.transitions = {{animator->controller.states[0].name,
                                             animator->controller.states[1].name, "go", false}};
        // The controller is filled in after AddComponent, so the machine has to be started again
        // on it.
        animator->Rebind();
        return animator;
    }
    void RunFrames(int count, double seconds) {
        for (int i = 0; i < count; ++i) world.Frame(seconds);
    }
    Vector3 LegPosition() const { return leg->GetTransform()->GetLocalPosition(); }
    float LegTurn() const { return leg->GetTransform()->GetLocalEulerAngles().x; }

    // Declared before `world`, whose initialiser uses its path. Members are destroyed in reverse
    // order, so the world goes before its folder does.
    testsupport::TempFolder base{"formula-runner-anim"};
    test::TestWorld world{base.Path()};
    GameObject* rig = nullptr;
    GameObject* leg = nullptr;
    GameObject* arm = nullptr;
};

// Frames of 0.125 s are exact in binary, so the summed times land on the keys. In "Swing" one
// frame gives 0.125 / 0.5 * 40 = 10, and six give time 0.75, half-way down from 40 to 0, which is
// 20.
TEST_F(AnimationSystemTest, AStatePlaysItsClipInNormalisedTimeAndALoopWraps) {
    AddAnimator(rig, {{"swing", 1, true, "Animations/Swing"}, {"stand", 1, true, "Animations/Stand"}});
    RunFrames(1, 0.125);
    EXPECT_NEAR(LegTurn(), 10, 1e-3f);
    RunFrames(3, 0.125);
    EXPECT_NEAR(LegTurn(), 40, 1e-3f) << "t = 0.5 is the middle key";
    RunFrames(2, 0.125);
    EXPECT_NEAR(LegTurn(), 20, 1e-3f);
    RunFrames(3, 0.125);
    EXPECT_NEAR(LegTurn(), 10, 1e-3f) << "1.125 s into a 1 s loop is 0.125 into the second pass";
    EXPECT_EQ(arm->GetTransform()->GetLocalPosition(), (Vector3{0, 2, 0}));
}

TEST_F(AnimationSystemTest, AStateChangeCrossFadesFromTheShownPose) {
    Animator* animator =
        AddAnimator(rig, {{"stand", 1, true, "Animations/Stand"}, {"lift", 1, true, "Animations/Lift"}});
    RunFrames(1, 0.025);
    EXPECT_FLOAT_EQ(LegPosition().y, 1) << "the first pose shows at once";

    animator->SetTrigger("go");
    RunFrames(3, 0.025);  // 0.075 s of the 0.15 s fade
    // Half of the fade has passed: 1 + (3 - 1) * 0.5 = 2.
    EXPECT_NEAR(LegPosition().y, 2, 1e-4f);
    EXPECT_FLOAT_EQ(LegPosition().x, 0.2f) << "axes no curve drives keep their rest value";
    RunFrames(3, 0.025);
    EXPECT_FLOAT_EQ(LegPosition().y, 3);

    // A change in the middle of a fade starts from what is shown, not from either clip.
    animator->controller.transitions.push_back({"lift", "stand", "back", false});
    animator->Rebind();  // back in "stand"
    // Two frames are 0.05 s, short of the 0.15 s fade, so the height must lie strictly between the
    // 3 last shown and the 1 of "stand". A snap to either would fail the bounds.
    RunFrames(2, 0.025);
    const float shown = LegPosition().y;
    EXPECT_GT(shown, 1);
    EXPECT_LT(shown, 3);
}

TEST_F(AnimationSystemTest, WhatTheCurrentClipDoesNotAnimateGoesBackToRest) {
    Animator* animator =
        AddAnimator(rig, {{"swing", 1, true, "Animations/Swing"}, {"stand", 1, true, "Animations/Stand"}});
    // Half a second reaches the 40° peak, so the leg is turned as far as it goes before the state
    // change has to undo it.
    RunFrames(4, 0.125);
    ASSERT_EQ(arm->GetTransform()->GetLocalPosition(), (Vector3{0, 2, 0}));
    // Nothing animates the arm's scale: code may set it and it stays.
    arm->GetTransform()->SetLocalScale({2, 2, 2});

    animator->SetTrigger("go");
    RunFrames(2, 0.125);  // past the fade
    EXPECT_EQ(arm->GetTransform()->GetLocalPosition(), (Vector3{0.5f, 1, 0})) << "the rest position, taken first";
    EXPECT_NEAR(LegTurn(), 0, 1e-3f) << "the leg's rotation is back to rest";
    EXPECT_FLOAT_EQ(LegPosition().y, 1);
    // Set after the animator had run: putting back the whole transform, rather than just the
    // animated properties, would have lost this scale.
    EXPECT_EQ(arm->GetTransform()->GetLocalScale(), (Vector3{2, 2, 2}));
}

TEST_F(AnimationSystemTest, AMissingClipWarnsOnceAndAnimatesNothing) {
    // Starts before the animators are added, so a warning given as early as Rebind is captured
    // too.
    engine::LogCapture log;
    AddAnimator(rig, {{"ghost", 1, true, "Animations/Ghost"}, {"stand", 1, true, ""}});
    // A second animator on the same clip gives the count its meaning: one warning for each
    // animator would make 2, and one for each animator and frame 10.
    AddAnimator(arm, {{"ghost", 1, true, "Animations/Ghost"}, {"stand", 1, true, ""}});
    RunFrames(5, 1.0 / 60);
    size_t warnings = 0;
    for (const engine::LogEntry& entry : log.Entries())
        if (entry.message.find("Animations/Ghost") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 1u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "AnimationClip 'Animations/Ghost': not found"));
    EXPECT_EQ(LegPosition(), (Vector3{0.2f, 0.5f, 0}));
    EXPECT_EQ(arm->GetTransform()->GetLocalPosition(), (Vector3{0.5f, 1, 0}));
}

TEST_F(AnimationSystemTest, LateUpdateSeesTheFramesPoseAndADisabledAnimatorLeavesItBe) {
    Animator* animator =
        AddAnimator(rig, {{"lift", 1, true, "Animations/Lift"}, {"stand", 1, true, "Animations/Stand"}});
    auto* probe = world.CreateGameObject("Probe")->AddComponent<LatePoseProbe>();
    probe->leg = leg->GetTransform();
    RunFrames(1, 1.0 / 60);
    EXPECT_FLOAT_EQ(probe->seenY, 3);

    animator->SetEnabled(false);
    // Neither clip gives the height 7; an animator still posing would put the leg back at 3.
    leg->GetTransform()->SetLocalPosition({0, 7, 0});
    RunFrames(2, 1.0 / 60);
    EXPECT_FLOAT_EQ(LegPosition().y, 7);
}

TEST_F(AnimationSystemTest, AnAnimationComponentPosesWithItsOwnTime) {
    auto* animation = rig->AddComponent<engine::Animation>();
    animation->clip = "Animations/Swing";
    // Twice as long as a pass of the other tests, to tell normalised time from seconds: 0.5 s
    // taken as clip time would hit the middle key and give 40 instead of 20.
    animation->length = 2;
    animation->loop = true;
    RunFrames(2, 0.25);  // 0.5 s of 2 s: a quarter of the way, half-way up to the 40° key
    EXPECT_NEAR(LegTurn(), 20, 1e-3f);
}

}  // namespace
