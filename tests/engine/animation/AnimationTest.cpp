/*
 * Steps Animation components at 60 frames a second and checks their clock: running, ending,
 * looping, stopping and restarting. No clip is named, as only time and playing state are looked
 * at.
 */
#include "engine/animation/Animation.h"

#include <gtest/gtest.h>

#include "engine/core/World.h"

using engine::Animation;

namespace {

TEST(AnimationTest, PlaysItsClipOnceOrOnALoopInGameTime) {
    engine::World world;
    auto* once = world.CreateGameObject("Notice")->AddComponent<Animation>();
    auto* looped = world.CreateGameObject("Marker")->AddComponent<Animation>();
    once->length = 0.5f;
    looped->length = 0.5f;
    looped->loop = true;
    EXPECT_TRUE(once->IsPlaying()) << "plays on enable";
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) world.Frame(1.0 / 60.0);
    };

    frames(15);
    EXPECT_TRUE(once->IsPlaying());
    EXPECT_NEAR(once->GetTime(), 0.25f, 1e-5f);
    frames(15);
    // Thirty frames reach the 0.5 s length. Time then stays at exactly that length instead of
    // running past it.
    EXPECT_FALSE(once->IsPlaying());
    EXPECT_EQ(once->GetTime(), 0.5f);
    frames(6);
    EXPECT_TRUE(looped->IsPlaying());
    EXPECT_NEAR(looped->GetTime(), 0.1f, 1e-4f) << "36 frames are 0.6 s: 0.1 s into the second pass";

    // Playing again after the end starts from 0, so one frame later the time is a single step.
    once->Play();
    frames(1);
    EXPECT_TRUE(once->IsPlaying());
    EXPECT_NEAR(once->GetTime(), 1 / 60.0f, 1e-6f);
    // Stop keeps the time reached and does not rewind.
    const float stoppedAt = looped->GetTime();
    looped->Stop();
    frames(1);
    EXPECT_FALSE(looped->IsPlaying());
    EXPECT_EQ(looped->GetTime(), stoppedAt);

    // Re-enabled, a clip that plays automatically starts over.
    once->SetEnabled(false);
    once->SetEnabled(true);
    EXPECT_EQ(once->GetTime(), 0);
    EXPECT_TRUE(once->IsPlaying());
}

}  // namespace
