#pragma once
// The player's saved progress, stored by Profile as one JSON object under "user.dat" (keys are the
// field names, in this order). A key missing from a stored record leaves the field at its default, and
// so does a value the field cannot take (Profile reads the record field by field).

#include <string>
#include <vector>

#include "engine/content/TypeInfo.h"

class UserData {
public:
    bool vip = false;
    /// True until the application has quit once.
    bool firstOpen = true;
    bool rateShowed = false;
    /// Gem balance.
    int coins = 0;
    /// Number of the level to play next, counted from 1 (not clamped: 0 or less can be stored).
    int level = 1;
    /// Carried only; the shop keeps the worn and owned skins in its own record.
    std::string currentSkin = "Default";
    std::vector<std::string> ownedSkins;
    /// Progress towards the next skin reward, 0 to 1.
    float skinProgress = 0;
    /// Index of the skin the current progress will unlock.
    int unlockSkinIndex = 0;
    int keyAmount = 0;

    static void Reflect(engine::TypeInfo<UserData>& t) {
        t.Field("vip", &UserData::vip)
            .Field("firstOpen", &UserData::firstOpen)
            .Field("rateShowed", &UserData::rateShowed)
            .Field("coins", &UserData::coins)
            .Field("level", &UserData::level)
            .Field("currentSkin", &UserData::currentSkin)
            .Field("ownedSkins", &UserData::ownedSkins)
            .Field("skinProgress", &UserData::skinProgress)
            .Field("unlockSkinIndex", &UserData::unlockSkinIndex)
            .Field("keyAmount", &UserData::keyAmount);
    }
};
