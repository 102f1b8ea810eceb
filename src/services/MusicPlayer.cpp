#include "services/MusicPlayer.h"

#include "engine/audio/AudioSystem.h"
#include "engine/log/Log.h"
#include "playerdata/UserSettings.h"

void MusicPlayer::OnEnable() { Follow(); }

void MusicPlayer::Update() { Follow(); }

void MusicPlayer::OnDisable() {
    if (!playing_) return;
    playing_ = false;
    if (engine::AudioSystem* audio = engine::AudioSystem::Current()) audio->StopMusic();
}

void MusicPlayer::Follow() {
    // Without the settings (shutting down) the music is left as it is.
    const UserSettings* settings = UserSettings::Instance();
    if (!settings) return;
    const bool wanted = settings->MusicOn();
    if (wanted == playing_) return;
    engine::AudioSystem* audio = engine::AudioSystem::Current();
    if (!audio) return;
    if (!wanted) {
        audio->StopMusic();
        playing_ = false;
        return;
    }
    if (loadedName_ != clip || (!loaded_ && !loadFailed_)) {
        loadedName_ = clip;
        loaded_ = engine::AudioClip::Load(clip);
        // Said once: this runs every frame, and the content will not grow the file meanwhile.
        loadFailed_ = !loaded_;
        if (loadFailed_)
            engine::Log::Error("MusicPlayer on '" + GetName() + "': no music clip '" + clip +
                               "' (a WAV under the content folder); playing without music");
    }
    if (!loaded_) return;
    audio->PlayMusic(loaded_, volume, true);
    playing_ = true;
}
