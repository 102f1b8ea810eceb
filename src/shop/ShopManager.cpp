#include "shop/ShopManager.h"

#include <algorithm>

#include "engine/content/FieldCode.h"
#include "engine/content/Json.h"
#include "engine/content/Resources.h"
#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/time/Random.h"
#include "playerdata/Profile.h"

using engine::Log;
using engine::Prefs;

namespace {

bool Contains(const std::vector<std::string>& list, const std::string& id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

// Erases every copy of the id, which matters because Unlock and Claim append without looking for
// duplicates.
void Remove(std::vector<std::string>& list, const std::string& id) {
    list.erase(std::remove(list.begin(), list.end(), id), list.end());
}

/// An id as a JSON string: quoted, with control characters escaped, so saved text cannot break a log line.
std::string Quoted(const std::string& id) { return engine::Json::Dump(engine::JsonValue(id)); }

/// The catalogue with ids that cannot be resource names left out (an error line each) and each id
/// listed once (a warning for each repeat): a skin listed twice would get two tiles, and a random
/// unlock would pay once per tile.
std::shared_ptr<const ShopData> LoadCatalogue() {
    std::shared_ptr<const ShopData> loaded = engine::Resources::LoadAsset<ShopData>(ShopManager::CATALOGUE_NAME);
    if (!loaded) return nullptr;
    const std::string asset = "ShopManager: the catalogue '" + std::string(ShopManager::CATALOGUE_NAME) + "' lists the skin ";
    auto checked = std::make_shared<ShopData>();
    for (const std::string& id : loaded->skinList) {
        std::string why;
        if (!ShopManager::IsSafeSkinId(id, &why))
            Log::Error(asset + Quoted(id) + ", which is not a plain resource name (" + why +
                       "); it is left out: rename it in the asset");
        else if (Contains(checked->skinList, id))
            Log::Warning(asset + Quoted(id) + " more than once; it is kept at its first place only: remove the repeat");
        else
            checked->skinList.push_back(id);
    }
    if (checked->skinList == loaded->skinList) return loaded;
    return checked;
}

}  // namespace

bool ShopManager::IsSafeSkinId(const std::string& id, std::string* why) {
    if (!engine::Resources::IsSafeName(id, why)) return false;
    // The general name check alone is not enough here: an id such as "Preview/Robot" would turn
    // the model path into "Skins/Preview/Robot", inside the picture folder.
    if (id.find('/') != std::string::npos) {
        if (why) *why = "it holds a '/' (a skin id is one name inside the skin folders)";
        return false;
    }
    return true;
}

void ShopManager::Init() {
    shopData_ = LoadCatalogue();
    ShopSave record;
    std::string error;
    if (!Prefs::HasKey(SAVE_NAME)) {
        record = NewRecord();
        Log::Warning("Init shop data!");
    } else if (const std::string text = Prefs::GetString(SAVE_NAME); engine::Json::FromJson(text, record, &error)) {
        DropUnusableIds(record);
    } else {
        KeepUnreadable(text, error);
        record = NewRecord();
    }
    // No record selects nothing: an empty worn skin would make the skin loader look for "Skins/".
    if (record.currentSkin.empty()) record.currentSkin = DefaultSkin();
    data_ = std::move(record);
    initialized_ = true;
}

void ShopManager::KeepUnreadable(const std::string& text, const std::string& error) const {
    // The next change overwrites the stored text, and with it every skin the player owned: keep it
    // where it can still be recovered. The first copy is the one worth keeping.
    const std::string what = "ShopManager: the saved '" + std::string(SAVE_NAME) + "' could not be read (" + error +
                             "); starting afresh with " + Quoted(DefaultSkin());
    if (Prefs::HasKey(CORRUPT_SAVE_NAME)) {
        Log::Warning(what + "; an earlier copy is already kept under '" + CORRUPT_SAVE_NAME + "'");
    } else {
        Prefs::SetString(CORRUPT_SAVE_NAME, text);
        Log::Warning(what + "; the stored text is kept under '" + CORRUPT_SAVE_NAME + "'");
    }
}

ShopManager::ShopSave ShopManager::NewRecord() const {
    ShopSave record;
    if (shopData_ && !shopData_->skinList.empty()) {
        record.owned.push_back(shopData_->skinList.front());
        record.currentSkin = shopData_->skinList.front();
    }
    return record;
}

void ShopManager::DropUnusableIds(ShopSave& record) const {
    std::vector<std::string> unused;
    const auto note = [&](const std::string& id) {
        if (!Contains(unused, id)) unused.push_back(id);
    };
    const auto wearable = [this](const std::string& id) { return IsUsableId(id); };
    // An owned id that is only missing from this catalogue is the player's still: a later catalogue
    // may bring the skin back. It is kept, and never worn. One that cannot be a resource name goes.
    std::erase_if(record.owned, [&](const std::string& id) {
        if (!wearable(id)) note(id);
        return !IsSafeSkinId(id);
    });
    // A granted id that can never be worn would keep the shop button's notice on for good.
    std::erase_if(record.newUnlocks, [&](const std::string& id) {
        if (wearable(id)) return false;
        note(id);
        return true;
    });
    const bool wornUnusable = !record.currentSkin.empty() && !wearable(record.currentSkin);
    if (wornUnusable) {
        note(record.currentSkin);
        record.currentSkin = DefaultSkin();
    }
    if (unused.empty()) return;
    std::string list;
    for (const std::string& id : unused) list += (list.empty() ? "" : ", ") + Quoted(id);
    Log::Warning("ShopManager: the saved '" + std::string(SAVE_NAME) +
                 "' names skins that are not in the catalogue or are not plain resource names, which are never worn "
                 "(owned ones in plain names stay owned for a later catalogue): " +
                 list + (wornUnusable ? "; the worn skin was among them, so " + Quoted(record.currentSkin) + " is worn" : ""));
}

bool ShopManager::IsUsableId(const std::string& id) const {
    if (!IsSafeSkinId(id)) return false;
    // Without a catalogue nothing can be checked against it; dropping every owned skin then would
    // lose them for good at the next save.
    return !shopData_ || Contains(shopData_->skinList, id);
}

std::string ShopManager::DefaultSkin() const {
    if (shopData_ && !shopData_->skinList.empty()) return shopData_->skinList.front();
    return DEFAULT_SKIN;
}

const ShopData& ShopManager::Data() {
    InitIfNeeded();
    // Static, so the returned reference stays valid after the call even with no catalogue.
    static const ShopData empty;
    return shopData_ ? *shopData_ : empty;
}

std::string ShopManager::CurrentSkin() {
    InitIfNeeded();
    return data_.currentSkin;
}

// Neither ownership nor the catalogue is checked here, so the caller decides whether the id may be
// worn.
void ShopManager::CurrentSkin(const std::string& id) {
    InitIfNeeded();
    data_.currentSkin = id;
    Remove(data_.newUnlocks, id);
    SaveData();
}

void ShopManager::Unlock(const std::string& id, bool equip) {
    if (!initialized_) return;
    data_.owned.push_back(id);
    if (equip) {
        data_.currentSkin = id;
        Remove(data_.newUnlocks, id);
    } else {
        data_.newUnlocks.push_back(id);
    }
    SaveData();
}

void ShopManager::Claim(const std::string& id) {
    if (!initialized_) return;
    data_.rvLocks.push_back(id);
    data_.newUnlocks.push_back(id);
    SaveData();
}

bool ShopManager::Owned(const std::string& id) {
    InitIfNeeded();
    return Contains(data_.owned, id);
}

bool ShopManager::HasNew() {
    InitIfNeeded();
    // The profile may not exist; the answer then depends on the granted skins alone.
    const Profile* profile = Profile::Instance();
    if (profile && profile->Coins() >= UNLOCK_RANDOM_PRICE) return true;
    return !data_.newUnlocks.empty();
}

bool ShopManager::IsNew(const std::string& skinName) {
    InitIfNeeded();
    return Contains(data_.newUnlocks, skinName);
}

bool ShopManager::IsFullSkin() const {
    if (!shopData_)
        Log::Error("ShopManager: IsFullSkin asked with no '" + std::string(CATALOGUE_NAME) +
                   "' catalogue; answering full (there is no skin to win). Add the asset to the content");
    if (!shopData_) return true;
    // Owned ids the catalogue does not have are no skins to count.
    const auto owned = std::count_if(data_.owned.begin(), data_.owned.end(),
                                     [&](const std::string& id) { return Contains(shopData_->skinList, id); });
    return static_cast<size_t>(owned) >= shopData_->skinList.size();
}

void ShopManager::SaveData() { Prefs::SetString(SAVE_NAME, engine::Json::ToJson(data_)); }

std::string ShopManager::SkinInProgress(int index) const {
    if (!shopData_ || shopData_->skinList.empty()) return "";
    const std::vector<std::string>& skins = shopData_->skinList;
    const int count = static_cast<int>(skins.size());
    // A progress index from a hand-edited profile can be negative; it must not index before the list.
    const int at = ((index % count) + count) % count;
    const std::string& candidate = skins[static_cast<size_t>(at)];
    if (!Contains(data_.owned, candidate) && candidate != DEFAULT_SKIN) return candidate;
    // Reached when the indexed skin is owned or is DEFAULT_SKIN. This scan makes no exception for
    // DEFAULT_SKIN, so it can still be returned if it is not owned.
    for (const std::string& id : skins)
        if (!Contains(data_.owned, id)) return id;
    return "";
}

std::string ShopManager::RandomRewardSkin() const {
    if (!shopData_) return "";
    // Pointers into the catalogue's list spare copying the strings; they hold because the
    // catalogue does not change during the call.
    std::vector<const std::string*> notOwned;
    for (const std::string& id : shopData_->skinList)
        if (!Contains(data_.owned, id)) notOwned.push_back(&id);
    if (notOwned.empty()) return "";
    // The upper bound is exclusive, so the index stays below the size; the empty list was ruled
    // out just above.
    return *notOwned[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(notOwned.size())))];
}

std::shared_ptr<const engine::Template> ShopManager::GetSkinModel(const std::string& skinName) const {
    std::string why;
    if (!IsSafeSkinId(skinName, &why)) {
        Log::Error("ShopManager: no skin model for " + Quoted(skinName) + ": it is not a plain resource name (" + why +
                   ")");
        return nullptr;
    }
    return engine::Resources::LoadTemplate(SKIN_FOLDER + skinName);
}

std::string ShopManager::GetSkinPreview(const std::string& skinName) const {
    std::string why;
    if (!IsSafeSkinId(skinName, &why)) {
        Log::Error("ShopManager: no skin preview for " + Quoted(skinName) + ": it is not a plain resource name (" +
                   why + ")");
        return "";
    }
    const std::string name = PREVIEW_FOLDER + skinName;
    // Only the existence of the picture is tested, and the name is returned without its extension.
    return engine::Resources::Exists(name, ".png") ? name : "";
}
