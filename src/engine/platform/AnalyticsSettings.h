#pragma once
// Settings of the analytics SDK, from the data asset "AnalyticsSettings"
// (content/AnalyticsSettings.json), each key overridable by an environment variable so a build
// machine can supply real keys without committing them. Keys are never written to the log or the
// analytics file.

#include <string>

#include "engine/content/TypeInfo.h"

namespace engine {

class AnalyticsSettings {
public:
    static constexpr const char* ASSET_NAME = "AnalyticsSettings";
    static constexpr const char* GAME_KEY_VARIABLE = "FR_ANALYTICS_GAME_KEY";
    static constexpr const char* SECRET_KEY_VARIABLE = "FR_ANALYTICS_SECRET_KEY";
    static constexpr const char* DEFAULT_REMOTE_CONFIG_FILE = "remote-config.json";
    static constexpr const char* DEFAULT_REMOTE_CONFIG_ASSET = "RemoteConfig";

    /// The SDK's game key and secret key; empty: not configured (the local stand-in works without).
    std::string gameKey;
    std::string secretKey;
    /// File in the data folder holding the remote configuration: one JSON object of values.
    std::string remoteConfigFile = DEFAULT_REMOTE_CONFIG_FILE;
    /// Content resource with the values used where that file has none.
    std::string remoteConfigDefaults = DEFAULT_REMOTE_CONFIG_ASSET;

    /// The asset (missing: the defaults), with FR_ANALYTICS_GAME_KEY and FR_ANALYTICS_SECRET_KEY, when
    /// set and not empty, in place of its keys. A remoteConfigFile that is not a plain file name is
    /// replaced by the default, with a warning. Read anew at each call.
    static AnalyticsSettings Load();

    static void Reflect(TypeInfo<AnalyticsSettings>& t);
};

}  // namespace engine
