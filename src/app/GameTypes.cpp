#include "app/GameTypes.h"

#include "engine/EngineTypes.h"
#include "frame/FrameTypes.h"
#include "level/LevelTypes.h"
#include "playerdata/PlayerDataTypes.h"
#include "track/TrackTypes.h"

namespace app {

void RegisterGameTypes() {
    engine::RegisterEngineTypes();
    RegisterFrameTypes();
    RegisterLevelTypes();
    RegisterPlayerDataTypes();
    RegisterTrackTypes();
}

}  // namespace app
