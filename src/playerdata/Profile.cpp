#include "playerdata/Profile.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>

#include "engine/content/FieldCode.h"
#include "engine/content/Json.h"
#include "engine/content/TypeRegistry.h"
#include "engine/log/Log.h"
#include "engine/platform/Application.h"
#include "engine/prefs/Prefs.h"
#include "frame/EventManager.h"

using engine::Prefs;

namespace {

/// `value` brought within min..max into `out`; false, saying what was done in `what`, when it was outside.
bool BringWithin(int64_t value, int min, int max, int& out, std::string& what) {
    out = static_cast<int>(std::clamp<int64_t>(value, min, max));
    if (out == value) return true;
    what = std::to_string(value) + " is outside " + std::to_string(min) + ".." + std::to_string(max) + ", " +
           std::to_string(out) + " is kept";
    return false;
}

/// A record with the value of each field `json` gives that it can take: a field whose value it cannot
/// take keeps its default, and a number a whole-number field cannot take is read as its whole part
/// within the int range; one line per such field is added to `problems`.
UserData ReadFields(const engine::JsonValue& json, std::vector<std::string>& problems) {
    // Field by field, so one bad value costs that field only and not the player's whole progress.
    UserData record;
    const engine::Type& type = engine::TypeRegistry::Get<UserData>();
    const auto read = [&](const engine::FieldInfo& field, const engine::JsonValue& value, std::string* why) {
        UserData attempt = record;  // a list that fails half-way must not be left half-read
        engine::ReadContext context(false);
        if (!field.Read(&attempt, value, context)) {
            if (why) *why = context.Error();
            return false;
        }
        record = std::move(attempt);
        return true;
    };
    for (auto it = json.begin(); it != json.end(); ++it) {
        const engine::FieldInfo* field = type.FindField(it.key());
        if (!field) continue;  // another program's key, or one of an older record: nothing to keep
        const std::string key = "'" + it.key() + "'";
        std::string why;
        if (read(*field, it.value(), &why)) continue;
        // A number a whole-number field cannot take (a fraction, or beyond 32 bits): its whole part,
        // within the int range, keeps as much of the player's progress as the value can give.
        if (it.value().is_number()) {
            const double whole = std::trunc(it.value().get<double>());
            const int64_t nearest = static_cast<int64_t>(std::clamp(whole, double{INT_MIN}, double{INT_MAX}));
            if (read(*field, engine::JsonValue(nearest), nullptr)) {
                problems.push_back(key + " " + engine::Json::Dump(it.value()) + ": " + why + ", read as " +
                                   std::to_string(nearest));
                continue;
            }
        }
        problems.push_back(key + ": " + why + ", its default is kept");
    }
    return record;
}

}  // namespace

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

void Profile::Coins(int value) { StoreCoins(value); }

void Profile::AddCoins(int64_t amount) {
    // Clamped first, so that the sum itself cannot overflow.
    StoreCoins(data_.coins + std::clamp<int64_t>(amount, -(int64_t{1} << 40), int64_t{1} << 40));
}

bool Profile::SpendCoins(int price) {
    if (price < 0 || price > data_.coins) return false;
    StoreCoins(data_.coins - price);
    return true;
}

void Profile::StoreCoins(int64_t value) {
    if (std::string what; !BringWithin(value, 0, MAX_COINS, data_.coins, what))
        engine::Log::Warning("Profile: the gem balance " + what);
    RequestSave();
    if (EventManager* bus = EventManager::Instance()) bus->PostNotification(GameEvent::OnCoinChange, this);
}

void Profile::Level(int value) {
    if (std::string what; !BringWithin(value, 1, MAX_LEVEL, data_.level, what))
        engine::Log::Warning("Profile: the level " + what);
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
    if (data_.unlockSkinIndex < std::numeric_limits<int>::max()) data_.unlockSkinIndex += 1;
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
    engine::JsonValue json;
    std::string_view rest;
    std::string error;
    if (!engine::Json::ParseLeadingObject(text, json, rest, &error)) {
        data_ = UserData{};
        KeepCopy(text, "Profile: the saved '" + std::string(SAVE_NAME) + "' could not be read (" + error +
                           "); playing on from a new record");
        return;
    }
    std::vector<std::string> problems;
    UserData loaded = ReadFields(json, problems);
    if (!rest.empty()) problems.push_back(std::to_string(rest.size()) + " bytes of text after the record were left out");
    Mend(loaded, problems);
    data_ = std::move(loaded);
    if (problems.empty()) return;
    std::string list;
    for (const std::string& problem : problems) list += (list.empty() ? "" : "; ") + problem;
    KeepCopy(text, "Profile: the saved '" + std::string(SAVE_NAME) + "' was mended: " + list);
    // Written back at the next frame, so the mended value is what the next start finds.
    RequestSave();
}

void Profile::Mend(UserData& record, std::vector<std::string>& problems) {
    std::string what;
    if (!BringWithin(record.level, 1, MAX_LEVEL, record.level, what)) problems.push_back("'level' " + what);
    if (!BringWithin(record.coins, 0, MAX_COINS, record.coins, what)) problems.push_back("'coins' " + what);
    if (!(record.skinProgress >= 0 && record.skinProgress <= 1)) {
        const float mended = record.skinProgress > 1 ? 1.0f : 0.0f;
        problems.push_back("'skinProgress' " + std::to_string(record.skinProgress) + " is outside 0..1, " +
                           std::to_string(static_cast<int>(mended)) + " is kept");
        record.skinProgress = mended;
    }
}

void Profile::KeepCopy(const std::string& text, const std::string& why) {
    // Play goes on, but the next save would overwrite what was stored for good: keep the text where
    // someone can still recover it. The first copy is the one worth keeping; a later bad load must not
    // push it out.
    if (Prefs::HasKey(CORRUPT_SAVE_NAME)) {
        engine::Log::Warning(why + "; an earlier copy is already kept under '" + CORRUPT_SAVE_NAME +
                             "' and was left as it is");
    } else {
        Prefs::SetString(CORRUPT_SAVE_NAME, text);
        engine::Log::Warning(why + "; the stored text is kept under '" + CORRUPT_SAVE_NAME + "'");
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
