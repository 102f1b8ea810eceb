// Fuzz target for the shop's "shop_save" record: any bytes stored under the key, then the shop made
// as at start with the shipped catalogue. Whatever the text, every id the shop keeps is a plain
// resource name (a saved id becomes a resource path), the worn and the granted ones are catalogue
// skins, unreadable text is kept under "shop_save.corrupt" with a first start's record in play, and
// the shop's save reads back whole.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "engine/content/Json.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"
#include "shop/ShopManager.h"

using engine::Prefs;

namespace {

constexpr const char* kTarget = "shop_save_fuzz";

void Check(bool condition, const char* what) { fuzz::Require(condition, kTarget, what); }

bool InCatalogue(const ShopData& catalogue, const std::string& id) {
    for (const std::string& skin : catalogue.skinList)
        if (skin == id) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::PrepareContent();
    const std::string text(fuzz::AsText(data, size));
    // Stored while no world is current, as a save is on disk before a start: the next world's store.
    Prefs::SetString(ShopManager::SAVE_NAME, text);
    ShopManager::ShopSave stored;
    const bool readable = engine::Json::FromJson(text, stored);
    {
        engine::LogCapture log;
        engine::World world;
        ShopManager* shop = ShopManager::Instance();
        Check(shop != nullptr && shop->Initialized(), "no shop");
        Check(shop->HasCatalogue(), "the shipped catalogue did not load");
        const ShopData& catalogue = shop->Data();
        const ShopManager::ShopSave& record = shop->Record();
        for (const std::string& id : record.owned) Check(ShopManager::IsSafeSkinId(id), "an owned id is not a safe id");
        for (const std::string& id : record.newUnlocks)
            Check(InCatalogue(catalogue, id), "a granted id is not in the catalogue");
        Check(readable != Prefs::HasKey(ShopManager::CORRUPT_SAVE_NAME), "a copy kept of readable text, or lost");
        if (!readable) {
            Check(Prefs::GetString(ShopManager::CORRUPT_SAVE_NAME) == text, "the copy is not the stored text");
            Check(record.owned == std::vector<std::string>{catalogue.skinList.front()}, "not afresh after unreadable text");
        }
        Check(InCatalogue(catalogue, shop->CurrentSkin()), "the worn skin is not in the catalogue");
        Check(ShopManager::IsSafeSkinId(shop->CurrentSkin()), "the worn skin is not a safe id");
        (void)shop->SkinInProgress(static_cast<int>(size) - 8);
        (void)shop->IsFullSkin();

        const ShopManager::ShopSave kept = record;
        shop->SaveData();
        ShopManager::ShopSave reread;
        Check(engine::Json::FromJson(Prefs::GetString(ShopManager::SAVE_NAME), reread),
              "the shop's own save cannot be read back");
        Check(reread == kept, "the save reads back to another record");
    }
    return 0;
}
