#include "shop/ShopManager.h"

#include "engine/content/Resources.h"

std::shared_ptr<const engine::Template> ShopManager::GetSkinModel(const std::string& skinName) const {
    return engine::Resources::LoadTemplate(SKIN_FOLDER + skinName);
}
