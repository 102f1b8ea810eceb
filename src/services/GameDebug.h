#pragma once
// A developer's aid placed in the gameplay scene: a smoothed frame-time readout in the top-left corner
// and two buttons at the bottom that step the saved level up ("Next", bottom right) or down ("Prev",
// bottom left) and reload the gameplay screen. They are drawn in the debug GUI while `debug` is set,
// and also whenever the developer overlay is shown (F3), so a build with `debug` off can still use them.
// Runs without a window have no debug GUI, so nothing is drawn there.
//
// "Prev" never takes the level below 1: at level 1 it stays there with a warning and reloads nothing.
//
// IEAutoScreenshot is a timed sequence that nothing in the game starts: a developer starts it to save a
// picture of the level about to be played and move on to the next level.

#include <string>

#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/math/Color.h"
#include "engine/ui/DebugGuiDrawer.h"

class GameDebug : public engine::Component, public engine::DebugGuiDrawer {
public:
    /// Weight of each frame's unscaled time in the smoothed value.
    static constexpr float SMOOTHING = 0.1f;
    /// Buttons' size in GUI pixels and their text's size.
    static constexpr float BUTTON_WIDTH = 150;
    static constexpr float BUTTON_HEIGHT = 70;
    static constexpr float BUTTON_FONT_SIZE = 50;
    /// The readout's text colour: dark blue.
    static constexpr engine::Color READOUT_COLOR{0, 0, 0.5f, 1};
    /// Seconds the screenshot sequence waits for the level to settle before the picture.
    static constexpr float SCREENSHOT_DELAY = 0.5f;

    /// Whether the readout and the buttons are drawn without the overlay.
    bool debug = false;
    /// Named for the screenshot sequence; nothing reads it.
    bool autoScreenshot = false;
    /// Smoothed frame time in seconds; starts at 0, so the first frames read low.
    float deltaTime = 0;

    /// The smoothing step: deltaTime moves a tenth of the way to this frame's unscaled time.
    void Update() override;
    /// The readout over the top strip (2 % of the screen's height, that many pixels high) and the buttons.
    void DrawDebugGui(engine::DebugGui& gui) override;

    /// "Next": saved level + 1 (marked for saving), then the gameplay screen reloads.
    void NextLevel();
    /// "Prev": saved level − 1 (marked for saving), then the gameplay screen reloads; at level 1 or
    /// below the level becomes (or stays) 1, with a warning, and reloads only if it changed.
    void PrevLevel();

    /// Waits for the end of the frame and SCREENSHOT_DELAY seconds, saves the screen to the data folder
    /// as ScreenshotFileName(level), raises the saved level by 1, waits for the end of the frame and
    /// reloads the gameplay screen.
    engine::Coroutine IEAutoScreenshot();

    /// "{ms:0.0} ms ({fps:0.} fps)" for a frame time in seconds; a frame time of 0 (or less) reads 0 fps.
    static std::string Readout(float deltaTime);
    /// "Screenshots/level_" + the level with at least three digits + ".png": level 7 → level_007.png.
    static std::string ScreenshotFileName(int level);

    static void Reflect(engine::TypeInfo<GameDebug>& t);

private:
    /// Stores the level (marked for saving) and reloads the gameplay screen.
    static void GoToLevel(int level);
};
