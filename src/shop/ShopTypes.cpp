/*
 * Registers the shop's component, its catalogue and its saved record as content types, the nested
 * record under an explicit name.
 */
#include "shop/ShopTypes.h"

#include "engine/content/FieldCode.h"
#include "engine/content/TypeRegistry.h"
#include "shop/ShopData.h"
#include "shop/ShopManager.h"

void RegisterShopTypes() {
    engine::TypeRegistry::Register<ShopManager>();
    engine::TypeRegistry::Register<ShopData>();
    engine::TypeRegistry::Register<ShopManager::ShopSave>("ShopSave");
}
