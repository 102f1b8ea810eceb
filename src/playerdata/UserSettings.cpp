/*
 * Keeps the three toggles and the scroll position in the preferences, with the toggle encoding
 * held in one pair of helpers that the accessors share.
 */
#include "playerdata/UserSettings.h"

#include "engine/prefs/Prefs.h"

using engine::Prefs;

namespace {
// The default of 1 makes a missing key read as on; a stored 0 or -1 reads as off.
bool ReadToggle(const char* key) { return Prefs::GetInt(key, 1) > 0; }
void WriteToggle(const char* key, bool on) { Prefs::SetInt(key, on ? 1 : 0); }
}  // namespace

bool UserSettings::MusicOn() const { return ReadToggle(MUSIC_ON_KEY); }
void UserSettings::MusicOn(bool on) { WriteToggle(MUSIC_ON_KEY, on); }
bool UserSettings::SoundOn() const { return ReadToggle(SOUND_ON_KEY); }
void UserSettings::SoundOn(bool on) { WriteToggle(SOUND_ON_KEY, on); }
bool UserSettings::VibrateOn() const { return ReadToggle(VIBRATE_ON_KEY); }
void UserSettings::VibrateOn(bool on) { WriteToggle(VIBRATE_ON_KEY, on); }
float UserSettings::LevelListPosition() const { return Prefs::GetFloat(LEVEL_LIST_POSITION_KEY, 1.0f); }
void UserSettings::LevelListPosition(float position) { Prefs::SetFloat(LEVEL_LIST_POSITION_KEY, position); }
