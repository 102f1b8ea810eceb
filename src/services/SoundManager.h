#pragma once
// Plays short sound effects by key ("jump-02", "punch", ...) at a volume, unless the user switched
// sound off (UserSettings.SoundOn). The clip of a key is the resource resourceFolder + "/" + key
// ("Sounds/punch" → content/Sounds/punch.wav), loaded on its first play and kept for the life of the
// manager; every play is a one-shot on sfxAS, overlapping whatever still sounds.
//
//   if (SoundManager* sound = SoundManager::Instance()) sound->PlaySFX("jump-02", 0.6f);
//
// A key without a clip logs "Sounds/<key> not exist" at every request and plays nothing; it is not
// remembered, so a clip added to the content later is found.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/TypeInfo.h"
#include "engine/core/Handle.h"
#include "frame/Singleton.h"

class SoundManager : public Singleton<SoundManager> {
public:
    using ClipMap = std::map<std::string, std::shared_ptr<const engine::AudioClip>>;

    /// One effect handed to the audio source.
    struct PlayedSound {
        std::string key;
        float volume = 1;

        bool operator==(const PlayedSound&) const = default;
    };

    /// The source every effect plays through; set in the content, else the one on this object, else
    /// one added to it at creation.
    engine::Handle<engine::AudioSource> sfxAS;
    /// Resource folder of the clips.
    std::string resourceFolder = "Sounds";

    /// Finds or adds sfxAS.
    void Awake() override;

    /// Plays the clip of `key` once on sfxAS at `volume` (1 is full volume), overlapping anything still
    /// playing. Nothing, and nothing loaded, while sound is off (or the settings are gone, during
    /// teardown). A key that would not make a safe resource name (empty, "..", a backslash, ...) is an
    /// error line and plays nothing.
    void PlaySFX(const std::string& key, float volume);

    /// The clips loaded so far, by key (made empty if there is none yet).
    const ClipMap& Dict();
    /// Makes the empty clip map if there is none.
    void Serialize();

    /// Every effect handed to sfxAS so far, oldest first: what tests and headless runs check (the
    /// engine's null audio backend holds the same plays by clip name).
    const std::vector<PlayedSound>& GetPlayed() const { return played_; }
    void ClearPlayed() { played_.clear(); }

    static void Reflect(engine::TypeInfo<SoundManager>& t) {
        t.Field("sfxAS", &SoundManager::sfxAS).Field("resourceFolder", &SoundManager::resourceFolder);
    }

private:
    std::optional<ClipMap> dict_;
    std::vector<PlayedSound> played_;
};
