#include "shop/ShopTypes.h"

#include "engine/content/TypeRegistry.h"
#include "shop/ShopManager.h"

void RegisterShopTypes() { engine::TypeRegistry::Register<ShopManager>(); }
