#pragma once
// Plays short sound effects by key ("jump-02", "punch", ...) at a volume, unless the user switched
// sound off. A clip's resource name is resourceFolder + "/" + key.
//
//   if (SoundManager* sound = SoundManager::Instance()) sound->PlaySFX("jump-02", 0.6f);
//
// For now every play goes to a null audio output that only records it (key and volume, in order), so
// tests and headless runs can see what would have sounded; the audio change puts SDL_mixer one-shots
// and the clip cache behind the same PlaySFX.

#include <string>
#include <vector>

#include "engine/content/TypeInfo.h"
#include "frame/Singleton.h"

class SoundManager : public Singleton<SoundManager> {
public:
    /// One effect handed to the audio output.
    struct PlayedSound {
        std::string key;
        float volume = 1;

        bool operator==(const PlayedSound&) const = default;
    };

    /// Resource folder of the clips.
    std::string resourceFolder = "Sounds";

    /// Plays the effect `key` once at `volume` (1 is full volume), overlapping anything still playing.
    /// Nothing when sound is off (or the settings are gone, during teardown). A key that would not make
    /// a safe resource name (empty, "..", a backslash, ...) is an error line and plays nothing.
    void PlaySFX(const std::string& key, float volume);

    /// Every effect played so far, oldest first (the null audio output's record).
    const std::vector<PlayedSound>& GetPlayed() const { return played_; }
    void ClearPlayed() { played_.clear(); }

    static void Reflect(engine::TypeInfo<SoundManager>& t) { t.Field("resourceFolder", &SoundManager::resourceFolder); }

private:
    /// The audio output: one overlapping one-shot of the clip of `key`.
    void PlayOneShot(const std::string& key, float volume);

    std::vector<PlayedSound> played_;
};
