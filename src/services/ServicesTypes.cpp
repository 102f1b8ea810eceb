/*
 * Ties the service components to the content type registry, with one Register call per class. A
 * component that content is to create by type name needs its own line here.
 */
#include "services/ServicesTypes.h"

#include "engine/content/FieldCode.h"
#include "engine/content/TypeRegistry.h"
#include "services/AdsManager.h"
#include "services/Analytics.h"
#include "services/GameDebug.h"
#include "services/GameManager.h"
#include "services/MusicPlayer.h"
#include "services/SoundManager.h"

void RegisterServicesTypes() {
    engine::TypeRegistry::Register<AdsManager>();
    engine::TypeRegistry::Register<Analytics>();
    engine::TypeRegistry::Register<GameDebug>();
    engine::TypeRegistry::Register<GameManager>();
    engine::TypeRegistry::Register<MusicPlayer>();
    engine::TypeRegistry::Register<SoundManager>();
}
