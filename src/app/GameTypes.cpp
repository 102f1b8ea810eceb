#include "app/GameTypes.h"

#include "app/CaptureSkin.h"
#include "engine/EngineTypes.h"
#include "engine/content/FieldCode.h"
#include "engine/content/TypeRegistry.h"
#include "frame/FrameTypes.h"
#include "level/LevelTypes.h"
#include "player/PlayerTypes.h"
#include "playerdata/PlayerDataTypes.h"
#include "services/ServicesTypes.h"
#include "shop/ShopTypes.h"
#include "track/TrackTypes.h"
#include "ui/UiTypes.h"

namespace app {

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
    // The skin capture is a developer tool of this executable, not a part of any game subsystem.
    engine::TypeRegistry::Register<CaptureSkin>();
}

}  // namespace app
