#include "app/Application.h"

#include "engine/core/World.h"

namespace app {
int RunApplication(int, char**) {
    engine::World world;
    for (int i = 0; i < 10; ++i) world.Frame(1.0 / 60.0);
    return 0;
}
}  // namespace app
