#pragma once
// A TestWorld that knows every type the executable registers (the game's and its developer tools'),
// for tests of the application's own units.

#include "app/AppTypes.h"
#include "support/TestWorld.h"

namespace test {

class AppWorld : public TestWorld {
public:
    explicit AppWorld(std::filesystem::path contentRoot = SHIPPED_CONTENT) : TestWorld(std::move(contentRoot)) {
        app::RegisterAppTypes();
    }
};

}  // namespace test
