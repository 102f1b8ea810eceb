/*
 * Loads the analytics settings from the content asset, lets two environment variables replace the
 * keys, and checks the remote configuration's file name last. That name ends up as the loaded one
 * or the default, so callers of Load get one without separators or a leading dot.
 */
#include "engine/platform/AnalyticsSettings.h"

#include <cstdlib>

#include "engine/content/FieldCode.h"
#include "engine/content/Resources.h"
#include "engine/log/Log.h"

namespace engine {

namespace {

/// A name inside the data folder itself: no folders, nothing hidden, no way out.
bool IsPlainFileName(const std::string& name) {
    // The leading-dot test also rejects "." and "..", while "a/b.json" falls to the separator test
    // below.
    if (name.empty() || name.front() == '.') return false;
    return name.find('/') == std::string::npos && name.find('\\') == std::string::npos;
}

void OverrideFromEnvironment(std::string& key, const char* variable) {
    const char* value = std::getenv(variable);
    // A variable set to nothing counts as unset and keeps the key already loaded.
    if (value && value[0] != '\0') key = value;
}

}  // namespace

AnalyticsSettings AnalyticsSettings::Load() {
    AnalyticsSettings settings;
    if (std::shared_ptr<AnalyticsSettings> asset = Resources::LoadAsset<AnalyticsSettings>(ASSET_NAME)) settings = *asset;
    OverrideFromEnvironment(settings.gameKey, GAME_KEY_VARIABLE);
    OverrideFromEnvironment(settings.secretKey, SECRET_KEY_VARIABLE);
    if (!IsPlainFileName(settings.remoteConfigFile)) {
        Log::Warning("AnalyticsSettings: remoteConfigFile '" + settings.remoteConfigFile +
                     "' is not a plain file name in the data folder; using '" + DEFAULT_REMOTE_CONFIG_FILE + "'");
        settings.remoteConfigFile = DEFAULT_REMOTE_CONFIG_FILE;
    }
    return settings;
}

void AnalyticsSettings::Reflect(TypeInfo<AnalyticsSettings>& t) {
    t.Field("gameKey", &AnalyticsSettings::gameKey)
        .Field("secretKey", &AnalyticsSettings::secretKey)
        .Field("remoteConfigFile", &AnalyticsSettings::remoteConfigFile)
        .Field("remoteConfigDefaults", &AnalyticsSettings::remoteConfigDefaults);
}

}  // namespace engine
