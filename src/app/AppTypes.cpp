#include "app/AppTypes.h"

#include "app/CaptureSkin.h"
#include "engine/content/FieldCode.h"
#include "engine/content/TypeRegistry.h"
#include "game/GameTypes.h"

namespace app {

void RegisterAppTypes() {
    RegisterGameTypes();
    // The skin capture is a developer tool of this executable, not a part of any game subsystem.
    engine::TypeRegistry::Register<CaptureSkin>();
}

}  // namespace app
