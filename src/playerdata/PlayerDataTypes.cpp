/*
 * Enters the player data classes in the content type registry.
 */
#include "playerdata/PlayerDataTypes.h"

#include "engine/content/FieldCode.h"
#include "engine/content/TypeRegistry.h"
#include "playerdata/Profile.h"
#include "playerdata/UserData.h"
#include "playerdata/UserSettings.h"

void RegisterPlayerDataTypes() {
    engine::TypeRegistry::Register<Profile>();
    engine::TypeRegistry::Register<UserSettings>();
    // Profile fetches this type from the registry to match saved keys to fields.
    engine::TypeRegistry::Register<UserData>();
}
