#pragma once
// The command line of formula-runner, the same for players, designers and tests. Parsing only:
// what the options mean is up to RunApplication.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

/// Sides a --size may give, in pixels.
constexpr int MIN_WINDOW_SIDE = 16;
constexpr int MAX_WINDOW_SIDE = 8192;

/// What one run was asked to do; every field keeps its default unless its flag was given.
struct LaunchOptions {
    /// No window and no GL; fixed 1/60 s frames as fast as the CPU allows.
    bool headless = false;
    /// Real GL rendering without a display (SDL's offscreen driver); fixed 1/60 s frames.
    bool offscreen = false;
    /// Open the window fullscreen (--fullscreen) or not (--windowed, the default).
    bool fullscreen = false;
    /// Size of the window or offscreen picture in pixels; 0: the window's default (540 x 960).
    int width = 0;
    int height = 0;
    /// Where to write the last rendered frame as a PNG; empty: nowhere.
    std::filesystem::path screenshotFile;
    /// Frames to run before quitting (≥ 1); empty: until the application is asked to quit.
    std::optional<uint64_t> frames;
    /// Seed of the engine's random generator; empty: the generator's default seed.
    std::optional<uint32_t> seed;
    /// Folder for saved data and the log; empty: the platform's default data folder.
    std::filesystem::path dataDir;
    /// Folder content is loaded from; empty: the content folder of the build.
    std::filesystem::path contentDir;
    /// Input script to replay instead of live input (JSON Lines, see ScriptedInputSource); empty: none.
    std::filesystem::path inputFile;
    /// File to record the run's input into, in the same format; empty: none.
    std::filesystem::path recordFile;
    /// Level number (≥ 1) stored in the profile before start-up; empty: the saved one.
    std::optional<int> level;
    /// Where to write the run's report (JSON, see RunReport); empty: no report.
    std::filesystem::path reportFile;
    /// Let the bot play (see Autoplay) instead of live or scripted input.
    bool autoplay = false;
    /// Play this many runs (≥ 1) in a row in one process, the bot playing and collecting on every result
    /// screen, sampling resident memory every hundred runs (see Soak); implies autoplay. Empty: one run.
    std::optional<int> soak;
    /// Instead of playing, film every skin of the catalogue into DIR/Skins/Preview/<id>.png (the
    /// "CaptureSkin" scene) and exit; needs a window or --offscreen. Empty: play.
    std::filesystem::path captureSkinsDir;
    /// Scene to start with instead of the gameplay scene (a name below content/Scenes/, as "UiDemo");
    /// empty: the gameplay scene.
    std::string scene;
    /// Instead of playing, load every level of the gameplay host headless, let the bot play each and
    /// search every way through its gates (see LevelVerifier), print a table and exit: non-zero when a
    /// level fails to load or cannot be won. --frames caps each level's bot run.
    bool verifyLevels = false;
    /// The levels --verify-levels checks, 1-based and inclusive (so several processes can share the
    /// work); lastLevel 0: through the last level there is.
    int firstLevel = 1;
    int lastLevel = 0;
    /// Print the usage and exit.
    bool help = false;

    bool operator==(const LaunchOptions&) const = default;
};

class CommandLine {
public:
    struct Result {
        LaunchOptions options;
        /// One line saying what is wrong and what to do about it; empty when the command line is good.
        std::string error;
        bool Ok() const { return error.empty(); }
    };

    /// Parses the arguments that follow the program name. Each flag is `--flag value` or
    /// `--flag=value`; a flag given twice keeps the last value. The first problem found is reported.
    static Result Parse(const std::vector<std::string_view>& args);
    /// Parses argv[1] to argv[argc - 1].
    static Result Parse(int argc, const char* const* argv);

    /// The --help text: how to start the program and one line for every flag.
    static std::string Usage();
};

}  // namespace app
