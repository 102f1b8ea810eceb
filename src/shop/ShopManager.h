#pragma once
// Which character skin the player wears, and the skins' object templates by id.
//
// A stand-in: until the skin shop lands with its catalogue ("ShopData"), ownership and the saved
// "shop_save" record, every player wears DEFAULT_SKIN. The shop's change replaces this class whole,
// keeping CurrentSkin and GetSkinModel as the skin loader calls them.

#include <memory>
#include <string>

#include "engine/content/Template.h"
#include "engine/content/TypeInfo.h"
#include "frame/Singleton.h"

class ShopManager : public Singleton<ShopManager> {
public:
    /// The skin a new player owns and wears.
    static constexpr const char* DEFAULT_SKIN = "Default";
    /// Folder of the skins' object templates; a skin id is a resource name below it.
    static constexpr const char* SKIN_FOLDER = "Skins/";

    /// Id of the selected skin.
    std::string CurrentSkin() const { return DEFAULT_SKIN; }
    /// The object template at "Skins/" + skinName, or nullptr when there is none, it is invalid, or the
    /// id does not make a safe resource name (a saved id is user-editable; that case logs an error).
    std::shared_ptr<const engine::Template> GetSkinModel(const std::string& skinName) const;

    static void Reflect(engine::TypeInfo<ShopManager>&) {}
};
