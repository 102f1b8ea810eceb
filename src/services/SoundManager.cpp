#include "services/SoundManager.h"

#include "engine/content/Resources.h"
#include "engine/log/Log.h"
#include "playerdata/UserSettings.h"

void SoundManager::PlaySFX(const std::string& key, float volume) {
    const UserSettings* settings = UserSettings::Instance();
    if (!settings || !settings->SoundOn()) return;
    // Keys come from content; a clip name is a resource path, so it goes through the same check.
    const std::string clipName = resourceFolder + "/" + key;
    std::string why;
    if (!engine::Resources::IsSafeName(clipName, &why)) {
        engine::Log::Error("SoundManager: sound key '" + key + "' does not make a safe resource name (" + why +
                           "); nothing played");
        return;
    }
    PlayOneShot(key, volume);
}

void SoundManager::PlayOneShot(const std::string& key, float volume) { played_.push_back({key, volume}); }
