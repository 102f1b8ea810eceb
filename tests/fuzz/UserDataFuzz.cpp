// Fuzz target for the "user.dat" profile record: any bytes stored under the key, then the profile
// made as at start. Whatever the text, the profile comes up; readable text becomes the record and
// unreadable text is kept under "user.dat.corrupt" with a new record in play; and what the profile
// saves reads back to the same text.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "FuzzCheck.h"
#include "engine/content/Json.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/prefs/Prefs.h"
#include "playerdata/Profile.h"

using engine::Prefs;

namespace {

constexpr const char* kTarget = "user_dat_fuzz";

void Check(bool condition, const char* what) { fuzz::Require(condition, kTarget, what); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::PrepareContent();
    const std::string text(fuzz::AsText(data, size));
    Prefs::SetStore(std::make_unique<engine::MemoryPrefsStore>());
    Prefs::SetString(Profile::SAVE_NAME, text);
    UserData expected;
    const bool readable = engine::Json::FromJson(text, expected);
    {
        engine::LogCapture log;
        engine::World world;
        Profile* profile = Profile::Instance();
        Check(profile != nullptr, "no profile");
        Check(readable != Prefs::HasKey(Profile::CORRUPT_SAVE_NAME), "the corrupt copy kept when readable, or lost");
        if (!readable) {
            Check(Prefs::GetString(Profile::CORRUPT_SAVE_NAME) == text, "the corrupt copy is not the stored text");
            expected = UserData{};
        }
        Check(profile->Level() == expected.level && profile->Coins() == expected.coins &&
                  profile->KeyAmount() == expected.keyAmount, "the profile is not the record read");
        Check(profile->PlayLevel() >= 1, "a play level below 1");

        profile->SaveData();
        const std::string saved = Prefs::GetString(Profile::SAVE_NAME);
        Check(saved == engine::Json::ToJson(expected), "the save is not the record");
        UserData reread;
        Check(engine::Json::FromJson(saved, reread), "the profile's own save cannot be read back");
        Check(engine::Json::ToJson(reread) == saved, "the save reads back to another record");
    }
    Prefs::SetStore(nullptr);
    return 0;
}
