#pragma once
// Plays short sound effects by key ("jump-02", "punch", ...) at a volume, unless the user switched
// sound off (UserSettings.SoundOn). The clip of a key is the resource resourceFolder + "/" + key
// ("Sounds/punch" → content/Sounds/punch.wav), loaded on its first play and kept for the life of the
// manager; every play is a one-shot on sfxAS, overlapping whatever still sounds. The game loads the
// clips it plays up front (Preload, from the start-up scene), so no play mid-run reads a file.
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
#include "services/SoundKeys.h"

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
    /// The keys Preload loads: every effect the game plays (the track objects', the jump, the boss's
    /// landing, the result screen's).
    std::vector<std::string> preload{SoundKeys::ALL.begin(), SoundKeys::ALL.end()};

    /// The record of plays keeps at most this many (the latest); when full, the older half is dropped,
    /// so a long soak does not grow it without bound.
    static constexpr size_t MAX_PLAYED = 4096;

    /// Finds or adds sfxAS.
    void Awake() override;

    /// Plays the clip of `key` once on sfxAS at `volume` (1 is full volume), overlapping anything still
    /// playing. Nothing, and nothing loaded, while sound is off (or the settings are gone, during
    /// teardown). A key that would not make a safe resource name (empty, "..", a backslash, ...) is an
    /// error line and plays nothing.
    void PlaySFX(const std::string& key, float volume);

    /// Loads the clip of every key in `preload` not loaded yet (whatever the sound setting: it may be
    /// switched on mid-run) and makes room for the whole record of plays, so a play allocates nothing.
    /// A key whose clip is missing, unreadable or unsafe is skipped without a line and stays unloaded:
    /// its requests log as they would without Preload.
    void Preload();

    /// Logs an error for each key the game plays (SoundKeys::ALL) that has no clip in the content,
    /// naming the clip's resource and the key; true when every one is there. Start-up runs it before
    /// Preload (GameManager), so a renamed or missing clip shows once, at load, not only as its plays fail.
    bool CheckKeys() const;

    /// The clips loaded so far, by key (made empty if there is none yet).
    const ClipMap& Dict();
    /// Makes the empty clip map if there is none.
    void Serialize();

    /// Every effect handed to sfxAS so far (the latest MAX_PLAYED at least), oldest first: what tests
    /// and headless runs check (the engine's null audio backend holds the same plays by clip name).
    const std::vector<PlayedSound>& GetPlayed() const { return played_; }
    void ClearPlayed() { played_.clear(); }

    static void Reflect(engine::TypeInfo<SoundManager>& t) {
        t.Field("sfxAS", &SoundManager::sfxAS).Field("resourceFolder", &SoundManager::resourceFolder);
    }

private:
    std::optional<ClipMap> dict_;
    std::vector<PlayedSound> played_;
};
