/*
 * Turns a sound key into a one-shot on a single audio source, by way of a clip map shared by
 * Preload and PlaySFX. Preload fills the map quietly ahead of time; PlaySFX loads what is still
 * absent and logs failures. A play needs the source that Awake settles, and each one handed over
 * is also appended to a bounded record.
 */
#include "services/SoundManager.h"

#include "engine/content/Resources.h"
#include "engine/log/Log.h"
#include "playerdata/UserSettings.h"

void SoundManager::Awake() {
    if (sfxAS.Get()) return;
    if (auto* own = GetComponent<engine::AudioSource>()) {
        sfxAS = own;
        return;
    }
    sfxAS = GetGameObject()->AddComponent<engine::AudioSource>();
}

void SoundManager::Serialize() {
    // The guard keeps loaded clips when this runs again, as it does on every play.
    if (!dict_) dict_.emplace();
}

void SoundManager::Preload() {
    Serialize();
    played_.reserve(MAX_PLAYED);
    for (const std::string& key : preload) {
        if (dict_->count(key)) continue;
        std::string why;
        // LoadQuietly checks the name too; a failure is PlaySFX's to report, at the request.
        if (std::shared_ptr<const engine::AudioClip> clip = engine::AudioClip::LoadQuietly(resourceFolder + "/" + key, why))
            dict_->emplace(key, std::move(clip));
    }
}

bool SoundManager::CheckKeys() const {
    bool complete = true;
    for (const char* key : SoundKeys::ALL) {
        const std::string clipName = resourceFolder + "/" + key;
        // Looks only for the file and decodes nothing, so a damaged clip still passes.
        if (engine::Resources::Exists(clipName, ".wav")) continue;
        complete = false;
        engine::Log::Error(clipName + ": no clip for the sound key '" + key + "' that the game plays; add " + clipName +
                           ".wav to the content (or mend the key's name)");
    }
    return complete;
}

const SoundManager::ClipMap& SoundManager::Dict() {
    Serialize();
    return *dict_;
}

void SoundManager::PlaySFX(const std::string& key, float volume) {
    const UserSettings* settings = UserSettings::Instance();
    // Returning here, before the lookup, means a muted play neither loads a clip nor enters the
    // record.
    if (!settings || !settings->SoundOn()) return;
    Serialize();

    auto found = dict_->find(key);
    if (found == dict_->end()) {
        // Keys come from content; a clip name is a resource path, so it goes through the same check.
        const std::string clipName = resourceFolder + "/" + key;
        std::string why;
        if (!engine::Resources::IsSafeName(clipName, &why)) {
            engine::Log::Error("SoundManager: sound key '" + key + "' does not make a safe resource name (" + why +
                               "); nothing played");
            return;
        }
        std::shared_ptr<const engine::AudioClip> clip = engine::AudioClip::Load(clipName);
        if (!clip) {
            engine::Log::Error(clipName + " not exist");
            return;
        }
        // Only a clip that loaded gets here, so the map holds no null and a failed key is tried
        // afresh next time.
        found = dict_->emplace(key, std::move(clip)).first;
    }

    engine::AudioSource* source = sfxAS.Get();
    if (!source) {
        engine::Log::Warning("SoundManager on '" + GetName() + "': its audio source is gone; '" + key +
                             "' not played. Keep an AudioSource on the manager's object");
        return;
    }
    source->PlayOneShot(found->second, volume);
    // Erasing keeps the capacity (Preload reserves all of it), so steady play does not reallocate.
    if (played_.size() >= MAX_PLAYED) played_.erase(played_.begin(), played_.begin() + MAX_PLAYED / 2);
    // Recorded only once handed to the source. With 4096 entries the erase drops the oldest 2048,
    // and this push makes 2049.
    played_.push_back({key, volume});
}
