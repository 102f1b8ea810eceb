#pragma once
// The background music: loops one clip while the user has music on (UserSettings.MusicOn) and stops
// it the frame the setting goes off, starting it again from the top when it comes back on. The
// setting is read every frame, so whatever writes it (the settings panel, a reset of the preferences)
// is heard at once without telling anyone.
//
// It sits on the start-up scene's kept object (beside GameManager), so scene loads and new runs leave
// the music playing where it is; one on a scene that unloads stops the music with it.
//
//   {"type": "MusicPlayer", "fields": {"clip": "Sounds/music-loop", "volume": 0.5}}

#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"

class MusicPlayer final : public engine::Component {
public:
    /// Resource name of the loop.
    std::string clip = "Sounds/music-loop";
    /// 0–1, under the effects (which play at up to 1).
    float volume = 0.5f;

    /// Starts the music when it should play (before the first frame, so it does not wait a frame).
    void OnEnable() override;
    /// Follows the setting: starts or stops the music when it changed.
    void Update() override;
    /// Stops the music it started.
    void OnDisable() override;

    /// Whether this player has the music going (false also while its clip is missing).
    bool IsPlaying() const { return playing_; }

    static void Reflect(engine::TypeInfo<MusicPlayer>& t) {
        t.Field("clip", &MusicPlayer::clip).Field("volume", &MusicPlayer::volume);
    }

private:
    /// Starts or stops the music to match the setting.
    void Follow();

    std::shared_ptr<const engine::AudioClip> loaded_;
    /// The name `loaded_` (or the failed load) was for: a changed `clip` loads again.
    std::string loadedName_;
    bool loadFailed_ = false;
    bool playing_ = false;
};
