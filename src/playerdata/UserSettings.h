#pragma once
// The user's preference toggles and the remembered level-list scroll position. No state of its own:
// every read and write goes to the preferences store at once, so values survive restarts.
// A toggle is stored as an int (1 on, 0 off) and read by its sign: greater than 0 is on.

#include "frame/Singleton.h"

class UserSettings : public Singleton<UserSettings> {
public:
    static constexpr const char* MUSIC_ON_KEY = "MusicOn";
    static constexpr const char* SOUND_ON_KEY = "SoundOn";
    static constexpr const char* VIBRATE_ON_KEY = "VibrateOn";
    static constexpr const char* LEVEL_LIST_POSITION_KEY = "LevelListPosition";

    /// On when nothing is stored.
    bool MusicOn() const;
    void MusicOn(bool on);
    /// On when nothing is stored; read before every sound effect.
    bool SoundOn() const;
    void SoundOn(bool on);
    /// On when nothing is stored.
    bool VibrateOn() const;
    void VibrateOn(bool on);
    /// 1.0 when nothing is stored.
    float LevelListPosition() const;
    void LevelListPosition(float position);

    static void Reflect(engine::TypeInfo<UserSettings>&) {}
};
