/*
 * Gives developers a frame-time readout and a way to step through levels. Update smooths the frame
 * time that DrawDebugGui prints, and the drawn buttons call NextLevel and PrevLevel, which check
 * the range before GoToLevel stores the number and reloads the gameplay scene. The screenshot
 * sequence captures the current level, moves the profile on by one and reloads the same scene. The
 * level lives in Profile, so it carries over each reload.
 */
#include "services/GameDebug.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/content/FieldCode.h"
#include "engine/log/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "engine/render/Renderer.h"
#include "engine/time/Time.h"
#include "engine/ui/DebugGui.h"
#include "frame/SceneID.h"
#include "frame/SceneMaster.h"
#include "playerdata/Profile.h"

void GameDebug::Reflect(engine::TypeInfo<GameDebug>& t) {
    t.Field("debug", &GameDebug::debug)
        .Field("autoScreenshot", &GameDebug::autoScreenshot)
        .Field("deltaTime", &GameDebug::deltaTime)
        .Method("NextLevel", &GameDebug::NextLevel)
        .Method("PrevLevel", &GameDebug::PrevLevel);
}

// Moves the stored value a fixed share of the way to the newest frame time, which keeps the
// readout legible. With a share of 0.1, a jump from 10 ms to 110 ms would first show 20 ms.
// Unscaled time keeps it meaningful while the game clock is slowed or paused.
void GameDebug::Update() { deltaTime += (engine::Time::UnscaledDeltaTime() - deltaTime) * SMOOTHING; }

std::string GameDebug::Readout(float deltaTime) {
    // A frame time of 0 (the first frames of a run, or a stalled clock) has no rate to show.
    const double fps = deltaTime > 0 ? 1.0 / static_cast<double>(deltaTime) : 0.0;
    char text[64];
    // A frame time of 0.02 seconds prints "20.0 ms (50 fps)".
    std::snprintf(text, sizeof text, "%.1f ms (%.0f fps)", static_cast<double>(deltaTime) * 1000.0, fps);
    return text;
}

std::string GameDebug::ScreenshotFileName(int level) {
    // At least three digits, the sign in front of them: -7 gives "-007", as 7 gives "007".
    char digits[16];
    // The sign is printed separately because the width in %03 would count it, giving "-07".
    // Widening to long long first lets the lowest int be made positive without overflow.
    std::snprintf(digits, sizeof digits, "%s%03lld", level < 0 ? "-" : "", std::llabs(static_cast<long long>(level)));
    return std::string("Screenshots/level_") + digits + ".png";
}

void GameDebug::DrawDebugGui(engine::DebugGui& gui) {
    if (!debug && !gui.IsOverlayVisible()) return;
    const int width = engine::Screen::Width(), height = engine::Screen::Height();
    // Two percent of the height in whole pixels, used as both label height and font size: 1920
    // gives 38.
    const int strip = (2 * height) / 100;
    const auto w = static_cast<float>(width), h = static_cast<float>(height);
    gui.Label({0, 0, w, static_cast<float>(strip)}, Readout(deltaTime), static_cast<float>(strip), READOUT_COLOR);
    if (gui.Button({w - BUTTON_WIDTH, h - BUTTON_HEIGHT, BUTTON_WIDTH, BUTTON_HEIGHT}, "Next", BUTTON_FONT_SIZE))
        NextLevel();
    if (gui.Button({0, h - BUTTON_HEIGHT, BUTTON_WIDTH, BUTTON_HEIGHT}, "Prev", BUTTON_FONT_SIZE)) PrevLevel();
}

void GameDebug::NextLevel() {
    Profile* profile = Profile::Instance();
    if (!profile) return;
    // Stops at the top so that adding one cannot pass MAX_LEVEL; nothing is stored or reloaded
    // then.
    if (profile->Level() >= Profile::MAX_LEVEL) {
        engine::Log::Warning("GameDebug: level " + std::to_string(profile->Level()) + " is the last level number there is");
        return;
    }
    GoToLevel(profile->Level() + 1);
}

void GameDebug::PrevLevel() {
    Profile* profile = Profile::Instance();
    if (!profile) return;
    const int level = profile->Level();
    if (level <= 1) {
        engine::Log::Warning("GameDebug: level " + std::to_string(level) + " has no level before it; staying at level 1");
        return;
    }
    GoToLevel(level - 1);
}

void GameDebug::GoToLevel(int level) {
    // The level is stored before the reload is requested, so the new scene can read it. There is
    // no range check here; callers must make it.
    if (Profile* profile = Profile::Instance()) profile->Level(level);
    if (SceneMaster* scenes = SceneMaster::Instance()) scenes->ReloadScene(SceneID::Gameplay);
}

engine::Coroutine GameDebug::IEAutoScreenshot() {
    co_await engine::WaitEndOfFrame();
    co_await engine::WaitSeconds(SCREENSHOT_DELAY);

    Profile* profile = Profile::Instance();
    const int level = profile ? profile->Level() : 1;
    const std::filesystem::path file = engine::Application::PersistentDataPath() / ScreenshotFileName(level);
    std::error_code ec;
    // The error_code form reports a failure without throwing, so an existing or uncreatable folder
    // does not end the sequence here.
    std::filesystem::create_directories(file.parent_path(), ec);
    if (engine::Renderer* renderer = engine::Renderer::Current())
        renderer->CaptureScreenshot(file);
    else
        engine::Log::Warning("GameDebug: no screen to capture into '" + file.string() + "' (a run without a window)");
    // The file name was fixed above, so advancing now does not affect this picture. At MAX_LEVEL
    // the number stays, and a further run would use the same file name.
    if (profile && level < Profile::MAX_LEVEL) profile->Level(level + 1);

    co_await engine::WaitEndOfFrame();
    if (SceneMaster* scenes = SceneMaster::Instance()) scenes->ReloadScene(SceneID::Gameplay);
}
