#pragma once
// The settings panel: opened by a gear button, it shows the user's sound, music and vibration toggles
// (UserSettings) as three buttons, each with an on look and an off look, and flips one per press. The
// looks are read back from UserSettings when the panel opens and after every toggle, so they always
// show what is stored. The component sits on an object that stays active; `panel` is what opens.
//
//   {"type": "SettingsPanel", "fields": {"panel": {"ref": "Canvas/Settings/Panel"},
//       "soundOn": {"ref": "Canvas/Settings/Panel/Sound/On"}, "soundOff": {"ref": "Canvas/Settings/Panel/Sound/Off"}, ...}}
//   {"type": "Button", "fields": {"onClick": [{"ref": "Canvas/Settings", "type": "SettingsPanel", "method": "ToggleSound"}]}}

#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

class SettingsPanel final : public engine::Component {
public:
    /// What Open shows and Close hides (the backdrop and the panel).
    engine::Handle<engine::GameObject> panel;
    /// Each toggle's looks: exactly one of a pair is shown, as the setting stands.
    engine::Handle<engine::GameObject> soundOn;
    engine::Handle<engine::GameObject> soundOff;
    engine::Handle<engine::GameObject> musicOn;
    engine::Handle<engine::GameObject> musicOff;
    engine::Handle<engine::GameObject> vibrateOn;
    engine::Handle<engine::GameObject> vibrateOff;

    /// Shows the panel with the looks read from UserSettings.
    void Open();
    /// Hides the panel.
    void Close();
    /// Flip one setting in UserSettings (stored at once), then refresh the looks.
    void ToggleSound();
    void ToggleMusic();
    void ToggleVibration();
    /// Shows each toggle's on or off look as UserSettings has it now.
    void Refresh();

    static void Reflect(engine::TypeInfo<SettingsPanel>& t) {
        t.Field("panel", &SettingsPanel::panel)
            .Field("soundOn", &SettingsPanel::soundOn)
            .Field("soundOff", &SettingsPanel::soundOff)
            .Field("musicOn", &SettingsPanel::musicOn)
            .Field("musicOff", &SettingsPanel::musicOff)
            .Field("vibrateOn", &SettingsPanel::vibrateOn)
            .Field("vibrateOff", &SettingsPanel::vibrateOff)
            .Method("Open", &SettingsPanel::Open)
            .Method("Close", &SettingsPanel::Close)
            .Method("ToggleSound", &SettingsPanel::ToggleSound)
            .Method("ToggleMusic", &SettingsPanel::ToggleMusic)
            .Method("ToggleVibration", &SettingsPanel::ToggleVibration)
            .Method("Refresh", &SettingsPanel::Refresh);
    }
};
