#pragma once
// The single store of the player's progress: one UserData record, loaded from the preferences key
// "user.dat" when the profile is created and written back as JSON at most once per frame after a
// change (at the profile's next Update), and at once when the application is paused or quits.
//
// Writes are not compared with the old value. The balance and the level stay within 0..MAX_COINS
// and 1..MAX_LEVEL: a write beyond is stored as the nearest bound, with a warning, so that no sum
// made of them later can overflow. Writing Coins also posts GameEvent::OnCoinChange (sender: the
// profile, no parameter) before it returns.

#include <cstdint>
#include <string>
#include <vector>

#include "frame/Singleton.h"
#include "playerdata/UserData.h"

class Profile : public Singleton<Profile> {
public:
    /// Preferences key of the record (a key, although it reads like a file name).
    static constexpr const char* SAVE_NAME = "user.dat";
    /// Preferences key under which stored "user.dat" text that the load could not read whole, or had to
    /// mend, is kept, so a bad save does not silently cost the player their progress at the next save.
    /// Written once: a later such record does not replace an earlier copy.
    static constexpr const char* CORRUPT_SAVE_NAME = "user.dat.corrupt";
    /// The shop's save key; ClearUserData deletes a file of that name too.
    static constexpr const char* SHOP_SAVE_NAME = "shop_save";
    /// The largest gem balance: nine digits on the counters, and five times a run's gems on top of it
    /// still fits an int.
    static constexpr int MAX_COINS = 999'999'999;
    /// The largest level number; far beyond any player, and small enough that the level bar's dot
    /// numbers and a won level's next number stay in range.
    static constexpr int MAX_LEVEL = 999'999;

    /// True until the application has quit once.
    bool FirstOpen() const { return data_.firstOpen; }
    bool RateShowed() const { return data_.rateShowed; }
    void RateShowed(bool value);
    bool VIP() const { return data_.vip; }
    void VIP(bool value);
    /// Gem balance.
    int Coins() const { return data_.coins; }
    /// Stores the balance (within 0..MAX_COINS), requests a save, then posts OnCoinChange (skipped when
    /// the bus is gone).
    void Coins(int value);
    /// Coins(balance + amount), the sum made without overflow and saturated at 0 and MAX_COINS.
    void AddCoins(int64_t amount);
    /// Takes `price` (≥ 0) from the balance when it holds that much: true. Otherwise false, and
    /// nothing changes (no save, no OnCoinChange).
    bool SpendCoins(int price);
    /// Number of the level to play next, 1..MAX_LEVEL.
    int Level() const { return data_.level; }
    /// Stores the level within 1..MAX_LEVEL.
    void Level(int value);
    /// Level, but at least 1: for readers that count levels from 1 (template choice, captions).
    int PlayLevel() const { return data_.level < 1 ? 1 : data_.level; }
    /// Progress towards the next skin reward, 0 to 1.
    float SkinProgress() const { return data_.skinProgress; }
    void SkinProgress(float value);
    /// Index of the skin the current progress will unlock.
    int UnlockSkinIndex() const { return data_.unlockSkinIndex; }
    int KeyAmount() const { return data_.keyAmount; }
    void KeyAmount(int value);

    /// Starts the progress towards the next skin: progress 0, UnlockSkinIndex + 1 (saturated), save requested.
    void CreateNewSkinProgress();
    /// Writes the whole record as JSON under SAVE_NAME now.
    void SaveData();
    /// Deletes the files "user.dat" and "shop_save" in the persistent data folder if present (none
    /// when that folder is not set), then every preferences key.
    static void ClearUserData();

    void Awake() override;
    void Update() override;
    /// Saves at once when paused; nothing on resume.
    void OnApplicationPause(bool paused) override;
    /// Replaces the base's quit handling: firstOpen becomes false, then the record is saved.
    void OnApplicationQuit() override;

    static void Reflect(engine::TypeInfo<Profile>&) {}

private:
    void RequestSave() { needSave_ = true; }
    void StoreCoins(int64_t value);
    void LoadData();
    /// Brings a loaded record's level, balance and skin progress into their ranges; one line per field
    /// mended is added to `problems`.
    static void Mend(UserData& record, std::vector<std::string>& problems);
    /// Keeps the stored text under CORRUPT_SAVE_NAME unless a copy is there already, and logs why.
    static void KeepCopy(const std::string& text, const std::string& why);

    UserData data_;
    bool needSave_ = false;
};
