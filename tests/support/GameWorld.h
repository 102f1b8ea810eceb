#pragma once
// A TestWorld that also knows the game's component types, for tests that load the game's templates.

#include "game/GameTypes.h"
#include "support/TestWorld.h"

namespace test {

class GameWorld : public TestWorld {
public:
    explicit GameWorld(std::filesystem::path contentRoot = SHIPPED_CONTENT) : TestWorld(std::move(contentRoot)) {
        RegisterGameTypes();
    }
};

}  // namespace test
