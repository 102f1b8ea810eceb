/*
 * Turns presses into flips of the stored settings and paints the result. Each toggle reads the
 * current value, writes its opposite and calls Refresh, which repaints all three pairs from
 * UserSettings, so no copy of a setting is kept here that could drift from the stored one.
 */
#include "ui/SettingsPanel.h"

#include "playerdata/UserSettings.h"

namespace {

// Both objects get opposite states from one flag; an unset handle is skipped, so a toggle may have
// just one look.
void ShowLook(const engine::Handle<engine::GameObject>& on, const engine::Handle<engine::GameObject>& off,
              bool isOn) {
    if (engine::GameObject* look = on.Get()) look->SetActive(isOn);
    if (engine::GameObject* look = off.Get()) look->SetActive(!isOn);
}

}  // namespace

void SettingsPanel::Open() {
    if (engine::GameObject* shown = panel.Get()) shown->SetActive(true);
    Refresh();
}

void SettingsPanel::Close() {
    if (engine::GameObject* shown = panel.Get()) shown->SetActive(false);
}

void SettingsPanel::ToggleSound() {
    if (UserSettings* settings = UserSettings::Instance()) settings->SoundOn(!settings->SoundOn());
    Refresh();
}

void SettingsPanel::ToggleMusic() {
    if (UserSettings* settings = UserSettings::Instance()) settings->MusicOn(!settings->MusicOn());
    Refresh();
}

void SettingsPanel::ToggleVibration() {
    if (UserSettings* settings = UserSettings::Instance()) settings->VibrateOn(!settings->VibrateOn());
    Refresh();
}

void SettingsPanel::Refresh() {
    // Without the manager (the application is shutting down) the looks stay as they are.
    const UserSettings* settings = UserSettings::Instance();
    if (!settings) return;
    ShowLook(soundOn, soundOff, settings->SoundOn());
    ShowLook(musicOn, musicOff, settings->MusicOn());
    ShowLook(vibrateOn, vibrateOff, settings->VibrateOn());
}
