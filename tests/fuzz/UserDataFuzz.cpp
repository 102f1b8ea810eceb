// Fuzz target for the "user.dat" profile record: any bytes stored under the key, then the profile
// made as at start. Whatever the text, the profile comes up with its level, balance and skin progress
// in range; a clean record (readable, every number in range) is taken as it is, and any other text is
// kept under "user.dat.corrupt"; what the profile saves reads back to the same text, and a start from
// that save needs no mending.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "engine/content/Json.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"
#include "playerdata/Profile.h"

using engine::Prefs;

namespace {

constexpr const char* kTarget = "user_dat_fuzz";

void Check(bool condition, const char* what) { fuzz::Require(condition, kTarget, what); }

bool InRange(const UserData& record) {
    return record.level >= 1 && record.level <= Profile::MAX_LEVEL && record.coins >= 0 &&
           record.coins <= Profile::MAX_COINS && record.skinProgress >= 0 && record.skinProgress <= 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::PrepareContent();
    const std::string text(fuzz::AsText(data, size));
    // Stored while no world is current, as a save is on disk before a start: the next world's store.
    Prefs::SetString(Profile::SAVE_NAME, text);
    UserData expected;
    // The JSON library ends its input at a NUL byte; the profile counts what follows as text after
    // the record, which is not clean.
    engine::JsonValue leading;
    std::string_view rest;
    const bool clean = engine::Json::FromJson(text, expected) && InRange(expected) &&
                       engine::Json::ParseLeadingObject(text, leading, rest) && rest.empty();
    std::string saved;
    {
        engine::LogCapture log;
        engine::World world;
        Profile* profile = Profile::Instance();
        Check(profile != nullptr, "no profile");
        Check(clean != Prefs::HasKey(Profile::CORRUPT_SAVE_NAME), "the copy kept of a clean record, or lost");
        if (!clean) Check(Prefs::GetString(Profile::CORRUPT_SAVE_NAME) == text, "the copy is not the stored text");
        if (clean)
            Check(profile->Level() == expected.level && profile->Coins() == expected.coins &&
                      profile->KeyAmount() == expected.keyAmount, "the profile is not the record read");
        Check(profile->Level() >= 1 && profile->Level() <= Profile::MAX_LEVEL, "a level out of range");
        Check(profile->Coins() >= 0 && profile->Coins() <= Profile::MAX_COINS, "a balance out of range");
        Check(profile->SkinProgress() >= 0 && profile->SkinProgress() <= 1, "a skin progress out of range");

        profile->SaveData();
        saved = Prefs::GetString(Profile::SAVE_NAME);
        if (clean) Check(saved == engine::Json::ToJson(expected), "the save is not the record");
        UserData reread;
        Check(engine::Json::FromJson(saved, reread), "the profile's own save cannot be read back");
        Check(engine::Json::ToJson(reread) == saved, "the save reads back to another record");
        Check(InRange(reread), "the profile's own save is out of range");
    }
    // The next start from that save has nothing to mend.
    Prefs::SetString(Profile::SAVE_NAME, saved);
    {
        engine::LogCapture log;
        engine::World world;
        Profile::Instance();
        Check(log.CountLevel(engine::LogLevel::Warning) == 0, "a start from the profile's own save warns");
        Check(!Prefs::HasKey(Profile::CORRUPT_SAVE_NAME), "a start from the profile's own save keeps a copy");
    }
    return 0;
}
