/*
 * Builds the ad settings in layers: the members' own defaults, then the content asset, then the
 * overlay file from the data folder. Load applies them in that order and repairs out-of-range
 * numbers last, so values from either source pass the same checks. Reflect ties the field names to
 * the members.
 */
#include "engine/platform/AdsSettings.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <system_error>

#include "engine/content/FieldCode.h"
#include "engine/content/Json.h"
#include "engine/content/Resources.h"
#include "engine/log/Log.h"
#include "engine/log/ReadAll.h"
#include "engine/platform/Application.h"

namespace engine {

namespace {

namespace fs = std::filesystem;

/// The overlay file's fields over `settings`; where it cannot be used, `settings` stay as they were.
void ApplyOverlay(AdsSettings& settings) {
    const fs::path& dataFolder = Application::PersistentDataPath();
    if (dataFolder.empty()) return;
    const fs::path file = dataFolder / AdsSettings::OVERLAY_FILE;
    std::error_code ec;
    // The error_code overload returns false on a failed lookup instead of throwing, so a missing
    // overlay passes without a warning.
    if (!fs::is_regular_file(file, ec)) return;
    std::string text;
    // Stays as the reason when ReadAll fails, since || then skips the parse that could replace it.
    std::string why = "unreadable";
    if (!ReadAll(file, text) || !Json::FromJsonOverwrite(text, settings, &why))
        Log::Warning("ads: the settings overlay '" + file.string() + "' is not one JSON object of ads settings (" +
                     why + "); using the content's settings");
}

}  // namespace

AdsSettings AdsSettings::Load() {
    AdsSettings settings;
    // Copied, so the overlay and the repairs below change this object and not the loaded asset.
    if (std::shared_ptr<AdsSettings> asset = Resources::LoadAsset<AdsSettings>(ASSET_NAME)) settings = *asset;
    ApplyOverlay(settings);
    // Negated so that NaN, which fails both comparisons, is caught as well: 1.7 becomes 1, -0.2
    // becomes 0 and NaN becomes 1.
    if (!(settings.fillRate >= 0 && settings.fillRate <= 1)) {
        const double clamped = std::isnan(settings.fillRate) ? 1.0 : std::clamp(settings.fillRate, 0.0, 1.0);
        Log::Warning("ads: fillRate " + std::to_string(settings.fillRate) + " is outside 0..1; using " +
                     std::to_string(clamped));
        settings.fillRate = clamped;
    }
    if (!(settings.latencySeconds >= 0)) {
        Log::Warning("ads: latencySeconds " + std::to_string(settings.latencySeconds) +
                     " is not a duration; loads answer on the next frame");
        settings.latencySeconds = 0;
    }
    return settings;
}

void AdsSettings::Reflect(TypeInfo<AdsSettings>& t) {
    t.Field("bannerUnitId", &AdsSettings::bannerUnitId)
        .Field("interstitialUnitId", &AdsSettings::interstitialUnitId)
        .Field("rewardedUnitId", &AdsSettings::rewardedUnitId)
        .Field("requestKeyword", &AdsSettings::requestKeyword)
        .Field("latencySeconds", &AdsSettings::latencySeconds)
        .Field("fillRate", &AdsSettings::fillRate)
        .Field("rewardType", &AdsSettings::rewardType)
        .Field("rewardAmount", &AdsSettings::rewardAmount)
        .Field("drawBanner", &AdsSettings::drawBanner);
}

}  // namespace engine
