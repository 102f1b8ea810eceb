#include "playerdata/Profile.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "engine/content/Json.h"
#include "engine/log/Log.h"
#include "engine/platform/Application.h"
#include "engine/prefs/Prefs.h"
#include "frame/EventManager.h"

using engine::Prefs;

void Profile::Awake() { LoadData(); }

void Profile::Update() {
    if (!needSave_) return;
    SaveData();
    needSave_ = false;
}

void Profile::OnApplicationPause(bool paused) {
    if (paused) SaveData();
}

void Profile::OnApplicationQuit() {
    data_.firstOpen = false;
    SaveData();
}

void Profile::RateShowed(bool value) {
    data_.rateShowed = value;
    RequestSave();
}

void Profile::VIP(bool value) {
    data_.vip = value;
    RequestSave();
}

void Profile::Coins(int value) {
    data_.coins = value;
    RequestSave();
    if (EventManager* bus = EventManager::Instance()) bus->PostNotification(GameEvent::OnCoinChange, this);
}

void Profile::Level(int value) {
    data_.level = value;
    RequestSave();
}

void Profile::SkinProgress(float value) {
    data_.skinProgress = value;
    RequestSave();
}

void Profile::KeyAmount(int value) {
    data_.keyAmount = value;
    RequestSave();
}

void Profile::CreateNewSkinProgress() {
    data_.skinProgress = 0;
    data_.unlockSkinIndex += 1;
    RequestSave();
}

void Profile::SaveData() {
    // The store only takes the text here; writing it to the device (and reporting a failure) is the
    // store's own saving, so there is nothing to fail in this call.
    Prefs::SetString(SAVE_NAME, engine::Json::ToJson(data_));
}

void Profile::LoadData() {
    if (!Prefs::HasKey(SAVE_NAME)) {
        data_ = UserData{};
        engine::Log::Warning("Init game data!");
        return;
    }
    const std::string text = Prefs::GetString(SAVE_NAME);
    std::string error;
    UserData loaded;
    if (engine::Json::FromJson(text, loaded, &error)) {
        data_ = std::move(loaded);
        return;
    }
    // Play goes on from a new record, but the next save would overwrite the player's progress for
    // good: keep the unreadable text where someone can still recover it. The first copy is the one
    // worth keeping; a later bad load must not push it out.
    data_ = UserData{};
    const std::string what = "Profile: the saved '" + std::string(SAVE_NAME) + "' could not be read (" + error +
                             "); playing on from a new record";
    if (Prefs::HasKey(CORRUPT_SAVE_NAME)) {
        engine::Log::Warning(what + "; an earlier unreadable copy is already kept under '" + CORRUPT_SAVE_NAME +
                             "' and was left as it is");
    } else {
        Prefs::SetString(CORRUPT_SAVE_NAME, text);
        engine::Log::Warning(what + "; its text is kept under '" + CORRUPT_SAVE_NAME + "'");
    }
}

void Profile::ClearUserData() {
    // Fixed names inside the data folder only: with no folder set, a relative path would delete
    // files in whatever the working directory happens to be.
    const std::filesystem::path& folder = engine::Application::PersistentDataPath();
    if (!folder.empty()) {
        for (const char* name : {SAVE_NAME, SHOP_SAVE_NAME}) {
            const std::filesystem::path path = folder / name;
            std::error_code ec;
            const std::filesystem::file_status status = std::filesystem::symlink_status(path, ec);
            // A folder of that name is not a save file; a link is removed, never what it points to.
            if (std::filesystem::is_regular_file(status) || std::filesystem::is_symlink(status))
                std::filesystem::remove(path, ec);
        }
    }
    Prefs::DeleteAll();
}
