// Runs of the game in one process (the soak, the level verifier, tests) are independent: what one
// run's world leaves behind, a world after it or inside it never sees.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/content/Resources.h"
#include "engine/core/World.h"
#include "level/Barrier.h"
#include "level/FinishLine.h"
#include "level/Gem.h"
#include "player/PlayerController.h"
#include "playerdata/Profile.h"
#include "support/GameWorld.h"
#include "support/TempFolder.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

/// The class-wide values and managers a run ends with, as the game reads them.
struct RunState {
    int gems;
    bool finished;
    bool canSwipe;
    bool pushLeft;
    int coins;
    bool operator==(const RunState&) const = default;
};

RunState Look() {
    const Profile* profile = Profile::Instance();
    return {Gem::Earned, FinishLine::Finished, PlayerController::CanSwipe, Barrier::pushLeft,
            profile ? profile->Coins() : -1};
}

/// What a won run leaves: gems earned, the finish reached, steering off, a barrier knocked, coins paid.
void Win() {
    Gem::Earned += 37;
    FinishLine::Finished = true;
    PlayerController::CanSwipe = false;
    Barrier::pushLeft = !Barrier::pushLeft;
    Profile::Instance()->AddCoins(500);
}

TEST(WorldStateTest, ARunAfterOrInsideAnotherStartsAsAFreshProgram) {
    RunState fresh{};
    {
        test::GameWorld won;
        fresh = Look();
        // The shipped gem prop, through the content cache the next run must not inherit.
        ASSERT_NE(engine::Resources::LoadTemplate("Props/Gem"), nullptr);
        Win();
        won.Frames(3);
        ASSERT_NE(Look(), fresh);
    }
    EXPECT_EQ(fresh, (RunState{0, false, true, true, 0}));

    testsupport::TempFolder empty("fr-world-state");
    {
        test::GameWorld next(empty.Path());
        EXPECT_EQ(Look(), fresh) << "a run after a won one";
        EXPECT_EQ(engine::Resources::LoadTemplate("Props/Gem"), nullptr) << "served from the last run's cache";
    }

    test::GameWorld outer;
    Win();
    outer.Frame(kFrame);
    const RunState outerState = Look();
    {
        test::GameWorld inner;
        EXPECT_EQ(Look(), fresh) << "a run inside another";
        Win();
        Win();
        inner.Frames(2);
    }
    EXPECT_EQ(Look(), outerState) << "the outer run, once the inner one is over";
    EXPECT_EQ(Profile::Instance()->Coins(), 500);
}

}  // namespace
