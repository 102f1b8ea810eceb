#pragma once
// The program around the engine: command line, data folder, log file, preferences, the world and
// its main loop.

#include <functional>

namespace engine {
class World;
}

namespace app {

/// Exit codes of formula-runner.
constexpr int EXIT_CODE_OK = 0;
/// The run could not start or finish properly (data folder unusable, final save failed).
constexpr int EXIT_CODE_FAILED = 1;
/// The command line was not understood, asked for something this build cannot do, or named a file
/// that cannot be used (a missing content folder, a malformed --input script, an unwritable --record file,
/// no display for a window).
constexpr int EXIT_CODE_USAGE = 2;

/// Called once the world exists and before its first frame, in place of the game's own start (loading
/// the gameplay scene): tests put what they need into the world this way.
using WorldSetup = std::function<void(engine::World& world)>;

/// Parses the command line, prepares the data folder, log, preferences, content and random seed,
/// runs the main loop and returns the process exit code. The loop is headless (fixed frames, nothing
/// drawn), offscreen (fixed frames, drawn without a display) or in a window (real frame times, paced to
/// the target frame rate); --screenshot writes the last frame drawn. Problems with the command line, the
/// files it names (an --input script is read whole first), the data folder or the window are reported
/// as one line on stderr, before the first frame. With --record, the input of every frame is written as the run goes and
/// flushed at the end. --level is stored in the profile before start-up; --autoplay hands the pointer to the bot
/// (Autoplay); --report writes the run report (RunReport) when the result screen opens, which ends a headless
/// run unless an --input script drives it (the script may go on through the screens), and again when the run stops; a report that cannot be written fails the run. On the way out: quit hooks, then the preferences are
/// saved and the analytics file written, then the world is destroyed, then the window closed. Afterwards the log file is closed, the
/// screen has its default size again, the signal handlers are
/// restored, the preferences store is an in-memory one and the content cache is empty, so tests can
/// run it more than once in one process. In the browser the frames run from the page's callbacks
/// (RunMainLoop): the call does not come back, and all of the above happens when the run ends.
int RunApplication(int argc, const char* const* argv, const WorldSetup& setup = {});

/// The application lost (paused = true) or regained focus: runs the world's pause hooks, then, when
/// pausing, saves the preferences at once, since a paused application may be ended without warning.
void SetApplicationPaused(engine::World& world, bool paused);

}  // namespace app
