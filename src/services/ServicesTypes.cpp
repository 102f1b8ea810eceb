#include "services/ServicesTypes.h"

#include "engine/content/TypeRegistry.h"
#include "services/CaptureSkin.h"
#include "services/GameDebug.h"
#include "services/SoundManager.h"

void RegisterServicesTypes() {
    engine::TypeRegistry::Register<CaptureSkin>();
    engine::TypeRegistry::Register<GameDebug>();
    engine::TypeRegistry::Register<SoundManager>();
}
