#pragma once
// A TestWorld that also knows the game's component types, for tests that load the game's templates.

#include "game/GameTypes.h"
#include "support/TestWorld.h"

namespace test {

class GameWorld : public TestWorld {
public:
    explicit GameWorld(std::filesystem::path contentRoot = SHIPPED_CONTENT) : TestWorld(std::move(contentRoot)) {
        // The type table is the process's and registering again is a no-op; a test never needs to care
        // whether another registered first.
        RegisterGameTypes();
    }
};

}  // namespace test
