#pragma once
// The game's one way to rumble the phone or the pad: hits and the finish ask here, and a rumble
// happens only while the vibration setting (UserSettings.VibrateOn) is on. The engine's Haptics of the
// current world carries it to the device (SDL pads, the browser's navigator.vibrate).

class Vibration {
public:
    Vibration() = delete;

    /// What the player felt; each has its own strength and length.
    enum class Kind {
        /// A hazard or a killing formula: short and sharp.
        Hit,
        /// The character crossed the finish line: long and full.
        Finish,
    };

    /// Strength (0–1) and length (ms) of each kind.
    static constexpr float HIT_STRENGTH = 0.6f;
    static constexpr int HIT_MILLISECONDS = 40;
    static constexpr float FINISH_STRENGTH = 1.0f;
    static constexpr int FINISH_MILLISECONDS = 350;

    /// Rumbles for `kind` if the setting is on and there is a world; otherwise nothing.
    static void Play(Kind kind);
    /// Makes the current world's Haptics now (no device is opened before a rumble), so the first
    /// rumble of a run, often the finish's, allocates nothing.
    static void Prepare();
};
