#pragma once
// The running application as game code sees it: the quit request, the target frame rate, the data
// folders, whether the run has a window, and opening an address in the system. The main loop
// (src/app) sets the folders and the mode at start-up and reads the quit request after every frame;
// only OpenUrl touches the platform itself.

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "engine/state/WorldLocal.h"

namespace engine {

class Application {
public:
    /// Frames per second a windowed loop paces itself to; any value ≤ 0 (the default, -1) runs
    /// uncapped. Headless runs ignore it: their frames are fixed and run as fast as the CPU allows.
    static int GetTargetFrameRate() { return targetFrameRate_; }
    static void SetTargetFrameRate(int framesPerSecond) { targetFrameRate_ = framesPerSecond; }

    /// Asks the main loop to stop after the current frame; it then runs the quit hooks, saves the
    /// preferences and exits. Safe to call from a signal handler.
    static void Quit() { quitRequested_.store(true, std::memory_order_relaxed); }
    static bool IsQuitRequested() { return quitRequested_.load(std::memory_order_relaxed); }

    /// Folder for the player's saved data (preferences, saved pictures); empty until the main loop
    /// sets it, which it does before the world exists.
    static const std::filesystem::path& PersistentDataPath() { return persistentDataPath_; }
    static void SetPersistentDataPath(std::filesystem::path folder) { persistentDataPath_ = std::move(folder); }
    /// Folder for what the application keeps about itself rather than the player (the log file).
    static const std::filesystem::path& StatePath() { return statePath_; }
    static void SetStatePath(std::filesystem::path folder) { statePath_ = std::move(folder); }

    /// True when running without a window (null renderer and audio, fixed 1/60 s frames).
    static bool IsHeadless() { return headless_; }
    static void SetHeadless(bool headless) { headless_ = headless; }

    /// Opens a web ("http://", "https://") or store ("market://") address with the desktop's opener
    /// program, started with the address as its one argument (no shell, so nothing in the address is
    /// interpreted) and not waited for: the child is reaped off the main thread. Anything else, or an
    /// address with spaces or control characters, is refused with a warning. A headless run opens
    /// nothing and logs the address instead; with an open hook set, the hook gets the address instead.
    /// True when the address was accepted and handed on; false when refused or the opener did not start.
    static bool OpenUrl(const std::string& address);
    /// Whether OpenUrl would accept the address (scheme and characters only; nothing is looked up).
    static bool IsOpenableUrl(std::string_view address);
    /// Replaces launching the opener (tests, tools): OpenUrl hands accepted addresses to `hook`.
    /// An empty hook restores launching.
    static void SetOpenUrlHook(std::function<void(const std::string&)> hook) { openUrlHook_ = std::move(hook); }
    /// The opener program, found on PATH unless it holds a "/"; default DEFAULT_URL_OPENER.
    static void SetUrlOpener(std::string program) { urlOpener_ = std::move(program); }
    static const std::string& GetUrlOpener() { return urlOpener_; }
    static constexpr const char* DEFAULT_URL_OPENER = "xdg-open";

    /// Back to the start-of-process values (tests, a second run in one process).
    static void Reset();

private:
    static_assert(std::atomic<bool>::is_always_lock_free, "Quit must stay safe to call from a signal handler");

    // The process's: a signal handler sets it, and cannot reach a world safely.
    static inline std::atomic<bool> quitRequested_{false};
    // The rest is the world's; the main loop sets it before its world exists, which takes it over.
    static inline WorldLocal<int> targetFrameRate_{-1};
    static inline WorldLocal<std::filesystem::path> persistentDataPath_;
    static inline WorldLocal<std::filesystem::path> statePath_;
    static inline WorldLocal<bool> headless_{false};
    static inline WorldLocal<std::function<void(const std::string&)>> openUrlHook_;
    static inline WorldLocal<std::string> urlOpener_{std::string(DEFAULT_URL_OPENER)};
};

}  // namespace engine
