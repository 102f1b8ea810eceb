/*
 * Gathers the engine's and the game modules' type registration behind one call, engine first; a
 * new module's registration function has to be added to this list to run with it.
 */
#include "game/GameTypes.h"

#include "engine/EngineTypes.h"
#include "frame/FrameTypes.h"
#include "level/LevelTypes.h"
#include "player/PlayerTypes.h"
#include "playerdata/PlayerDataTypes.h"
#include "services/ServicesTypes.h"
#include "shop/ShopTypes.h"
#include "track/TrackTypes.h"
#include "ui/UiTypes.h"

void RegisterGameTypes() {
    engine::RegisterEngineTypes();
    RegisterFrameTypes();
    RegisterLevelTypes();
    RegisterPlayerDataTypes();
    RegisterPlayerTypes();
    RegisterServicesTypes();
    RegisterShopTypes();
    RegisterTrackTypes();
    RegisterUiTypes();
}
