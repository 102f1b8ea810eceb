#pragma once
// The game's class-wide state outlives any one world, so every test that plays starts from, and
// leaves, the values a fresh program has.

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/time/Time.h"
#include "level/Barrier.h"
#include "level/FinishLine.h"
#include "level/Gem.h"
#include "player/PlayerController.h"

namespace test {

inline void ResetGameClassState(engine::World& world) {
    Barrier::pushLeft = true;
    Gem::Earned = 0;
    // A test that ends while a run is paused must not hold the next one's clock.
    engine::Time::SetTimeScale(1);
    PlayerController::CanSwipe = true;
    // A pending stop request is private to FinishLine; one finish line's frame consumes it, as in a level.
    if (FinishLine::IsStopRequested()) {
        engine::GameObject* sweeper = engine::GameObject::Create("Sweeper");
        sweeper->AddComponent<FinishLine>();
        world.Frame(1.0 / 60.0);
        world.Destroy(sweeper);
        world.FlushDestroyed();
    }
    FinishLine::Finished = false;
}

}  // namespace test
