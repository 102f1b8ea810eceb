#pragma once
// Who calls the frame. On the desktop a loop in the calling thread does, pacing window frames with
// sleeps; in the browser the page's animation callback does (a page must never block), so the call
// that starts the loop there never returns to its caller. Everything a frame uses must therefore
// live on the heap, owned by the frame function, not on the stack of whoever starts the loop.

#include <functional>

namespace engine {

/// What one pass of the frame function did.
enum class FrameOutcome {
    /// A frame ran; the next follows at once, or after the pacing wait when the loop is paced.
    Ran,
    /// Nothing ran (a paused window); the next pass waits a little.
    Idle,
    /// The run is over: no further pass.
    Over,
};

/// How the loop calls the frame function.
struct MainLoopOptions {
    /// Hold the frames to the application's target frame rate (DEFAULT_FRAME_RATE when it sets
    /// none); off for fixed frames that run as fast as the CPU allows. The browser always paces to
    /// the display.
    bool paced = false;
    static constexpr int DEFAULT_FRAME_RATE = 60;
};

/// Calls `frame` until it says Over, then `finish` once. The desktop returns after `finish`; the
/// browser returns at once and never again (the frames run from the page's callbacks afterwards).
void RunMainLoop(std::function<FrameOutcome()> frame, std::function<void()> finish, MainLoopOptions options);

/// True when RunMainLoop returns only after the run is over (the desktop).
bool MainLoopReturns();

}  // namespace engine
