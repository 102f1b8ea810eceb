#pragma once
// The one place that knows which character skins exist (the catalogue asset "ShopData"), which the
// player owns, which one is worn and which were granted but not yet worn (the ShopSave record, JSON
// under the preferences key "shop_save", written whole at every change). It also turns the profile's
// skin progress index into the skin worked towards, and finds a skin's model and preview by id.
//
//   if (ShopManager* shop = ShopManager::Instance()) {
//       if (!shop->Owned("Robot")) shop->Unlock("Robot", true);
//       auto model = shop->GetSkinModel(shop->CurrentSkin());
//   }
//
// A saved record is user-editable, and a skin id becomes a resource path: when it is loaded, ids that
// are not plain resource names are dropped with a warning, and a worn skin that is not in the
// catalogue (or none at all) gives way to the default, so no saved text ever builds a path. An owned
// id that is merely not in the catalogue stays in the record (a later catalogue may bring it back) but
// is never worn. Stored text that cannot be read is kept once under CORRUPT_SAVE_NAME, and the shop
// starts afresh as on a first start.

#include <memory>
#include <string>
#include <vector>

#include "engine/content/Template.h"
#include "engine/content/TypeInfo.h"
#include "frame/Singleton.h"
#include "shop/ShopData.h"

class ShopManager : public Singleton<ShopManager> {
public:
    /// The player's shop state as stored under SAVE_NAME: one JSON object, keys in this order.
    class ShopSave {
    public:
        /// Ids the player owns, in order of acquisition; an addition does not test for duplicates.
        std::vector<std::string> owned;
        /// Ids granted without being worn; an id leaves the list when it becomes the worn skin.
        std::vector<std::string> newUnlocks;
        /// Ids passed to Claim; stored, read by nothing else.
        std::vector<std::string> rvLocks;
        /// Id of the worn skin; empty for none.
        std::string currentSkin;

        bool operator==(const ShopSave&) const = default;

        static void Reflect(engine::TypeInfo<ShopSave>& t) {
            t.Field("owned", &ShopSave::owned)
                .Field("newUnlocks", &ShopSave::newUnlocks)
                .Field("rvLocks", &ShopSave::rvLocks)
                .Field("currentSkin", &ShopSave::currentSkin);
        }
    };

    /// Preferences key of the stored record.
    static constexpr const char* SAVE_NAME = "shop_save";
    /// Preferences key under which stored text that could not be read is kept, so the owned skins can
    /// still be recovered after the next save. Written once: a later unreadable record does not replace it.
    static constexpr const char* CORRUPT_SAVE_NAME = "shop_save.corrupt";
    /// Resource name of the catalogue asset.
    static constexpr const char* CATALOGUE_NAME = "ShopData";
    /// The skin SkinInProgress never picks first; also worn when there is no catalogue to name one.
    static constexpr const char* DEFAULT_SKIN = "Default";
    /// Gem price of a random unlock in the shop, and the balance from which HasNew is true.
    static constexpr int UNLOCK_RANDOM_PRICE = 1500;
    /// Folders of the skins' object templates and preview pictures; a skin id is a name below them.
    static constexpr const char* SKIN_FOLDER = "Skins/";
    static constexpr const char* PREVIEW_FOLDER = "Skins/Preview/";

    /// Whether `id` can stand for a skin: a safe resource name of one step (no '/'), so "Skins/" + id
    /// and "Skins/Preview/" + id stay in their folders.
    static bool IsSafeSkinId(const std::string& id, std::string* why = nullptr);

    /// Loads the catalogue and the stored record (a new one, with the first catalogue skin owned and
    /// worn, when nothing is stored, with the warning "Init shop data!", or when the stored text cannot
    /// be read, with a warning and the text kept under CORRUPT_SAVE_NAME). Also run at creation. Writes
    /// nothing else.
    void Init();
    /// Whether Init has run.
    bool Initialized() const { return initialized_; }

    /// The catalogue; an empty one when the "ShopData" asset is missing or invalid.
    const ShopData& Data();
    /// Whether the "ShopData" asset was loaded.
    bool HasCatalogue() const { return shopData_ != nullptr; }
    /// The record in memory (read-only; the operations below change it).
    const ShopSave& Record() const { return data_; }

    /// Id of the worn skin.
    std::string CurrentSkin();
    /// Wears `id`: takes it off the new-unlocks list, then saves.
    void CurrentSkin(const std::string& id);
    /// Appends `id` to the owned list (even when already there); wears it when `equip`, else adds it
    /// to the new unlocks. Saves.
    void Unlock(const std::string& id, bool equip);
    /// Appends `id` to rvLocks and newUnlocks, then saves; does not make the skin owned.
    void Claim(const std::string& id);
    bool Owned(const std::string& id);
    /// True when the profile holds at least UNLOCK_RANDOM_PRICE gems or a granted skin waits unworn.
    bool HasNew();
    bool IsNew(const std::string& skinName);
    /// Entries in the owned list that are catalogue skins ≥ skins in the catalogue (a duplicate counts).
    /// Without a catalogue: true, after an error line (there is nothing to win).
    bool IsFullSkin() const;
    /// Writes the whole record as compact JSON under SAVE_NAME (the store decides when it reaches disk).
    void SaveData();

    /// The skin the skin progress reward works towards for progress index `index`: the catalogue id at
    /// index mod count when it is neither owned nor DEFAULT_SKIN, else the first id not owned; empty
    /// when every skin is owned or there is no catalogue. A negative index counts from the end.
    std::string SkinInProgress(int index) const;
    /// A uniformly drawn id among those not owned (engine::Random); empty when there is none.
    std::string RandomRewardSkin() const;

    /// The skin worn when the record names none that can be worn (the catalogue's first, else DEFAULT_SKIN);
    /// also the body put on the character when the worn skin's template cannot be loaded.
    std::string DefaultSkin() const;
    /// The object template at "Skins/" + skinName; nullptr when there is none or it is invalid, and,
    /// after an error line, when skinName is not a safe skin id.
    std::shared_ptr<const engine::Template> GetSkinModel(const std::string& skinName) const;
    /// The preview picture of a skin, for now by resource name: "Skins/Preview/" + skinName when that
    /// PNG file exists, else empty (and, after an error line, for an unsafe id). The shop and result
    /// screens load the picture by this name once the engine reads pictures.
    std::string GetSkinPreview(const std::string& skinName) const;

    void Awake() override { Init(); }

    static void Reflect(engine::TypeInfo<ShopManager>&) {}

private:
    void InitIfNeeded() {
        if (!initialized_) Init();
    }
    /// Drops the ids of a stored record that cannot be resource names, and the granted ids that cannot
    /// be worn; wears the default in place of a worn skin that cannot be worn.
    void DropUnusableIds(ShopSave& record) const;
    /// Whether a stored id names a skin that can be worn: safe, and in the catalogue when there is one.
    bool IsUsableId(const std::string& id) const;
    /// A first start's record: the first catalogue skin owned and worn.
    ShopSave NewRecord() const;
    /// Keeps unreadable stored text under CORRUPT_SAVE_NAME unless a copy is there already; one warning
    /// naming `error`, why it could not be read.
    void KeepUnreadable(const std::string& text, const std::string& error) const;
    std::shared_ptr<const ShopData> shopData_;
    bool initialized_ = false;
    ShopSave data_;
};
