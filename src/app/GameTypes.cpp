#include "app/GameTypes.h"

#include "engine/EngineTypes.h"
#include "frame/FrameTypes.h"

namespace app {

void RegisterGameTypes() {
    engine::RegisterEngineTypes();
    RegisterFrameTypes();
}

}  // namespace app
