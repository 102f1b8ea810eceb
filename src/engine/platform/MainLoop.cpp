#include "engine/platform/MainLoop.h"

#include <chrono>
#include <memory>
#include <thread>
#include <utility>

#include "engine/platform/Application.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {

namespace {

#ifdef __EMSCRIPTEN__
struct BrowserLoop {
    std::function<FrameOutcome()> frame;
    std::function<void()> finish;
};

void BrowserPass(void* argument) {
    auto* loop = static_cast<BrowserLoop*>(argument);
    if (loop->frame() != FrameOutcome::Over) return;
    emscripten_cancel_main_loop();
    loop->finish();
    delete loop;
}
#else
/// The pause between passes while nothing runs (a paused window): the window's events are still
/// read that often.
constexpr std::chrono::milliseconds IDLE_WAIT{20};
#endif

}  // namespace

#ifdef __EMSCRIPTEN__

void RunMainLoop(std::function<FrameOutcome()> frame, std::function<void()> finish, MainLoopOptions) {
    // 0 frames per second: the browser's animation callback sets the pace. The last argument unwinds
    // the caller's stack at once rather than returning, as a loop that never ends would.
    emscripten_set_main_loop_arg(&BrowserPass, new BrowserLoop{std::move(frame), std::move(finish)}, 0, 1);
}

bool MainLoopReturns() { return false; }

#else

void RunMainLoop(std::function<FrameOutcome()> frame, std::function<void()> finish, MainLoopOptions options) {
    using Clock = std::chrono::steady_clock;
    for (;;) {
        const Clock::time_point start = Clock::now();
        const FrameOutcome outcome = frame();
        if (outcome == FrameOutcome::Over) break;
        if (outcome == FrameOutcome::Idle) {
            std::this_thread::sleep_for(IDLE_WAIT);
            continue;
        }
        if (!options.paced) continue;
        // Vsync normally sets the pace; where it does nothing (a virtual display, a driver that
        // ignores it) the target frame rate caps the loop.
        const int target = Application::GetTargetFrameRate();
        const int fps = target > 0 ? target : MainLoopOptions::DEFAULT_FRAME_RATE;
        std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(
                                                  std::chrono::duration<double>(1.0 / fps)));
    }
    finish();
}

bool MainLoopReturns() { return true; }

#endif

}  // namespace engine
