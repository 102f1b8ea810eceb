/*
 * Turns the program's arguments into LaunchOptions, or into one error line at the first problem
 * found. A single table pairs each flag with its help text and a small function that checks and
 * stores its value. Parse walks the arguments, looks up each name, finds the value and hands it to
 * that function. Which options exclude each other is tested only after the last argument, so those
 * tests do not depend on the order of the flags.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <charconv>

namespace app {

namespace {

/// Parses a plain decimal number: digits only, so "-1", "+1", " 1" and "1e3" are refused rather
/// than read as something the user did not mean.
template <class T>
std::optional<T> ParseWhole(std::string_view text) {
    // The digits are checked first because from_chars accepts a leading minus for signed types and
    // stops without an error at the first foreign character. Leading zeros pass: "007" reads as 7.
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    T value{};
    // With digits alone left, only a number too large for T can fail: 4294967296 read as uint32_t
    // gives nullopt, not a wrapped 0.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;  // out of range
    return value;
}

// One row of the table. An empty valueName makes Parse refuse a value, and then `expects` is never
// read, so it may be empty too. `apply` is a plain function pointer: the lambdas in the table must
// capture nothing.
struct Flag {
    std::string_view name;
    /// Placeholder shown in the usage; empty for a flag that takes no value.
    std::string_view valueName;
    /// What the value must be, for error lines ("--frames needs <this>, got 'x'").
    std::string_view expects;
    std::string_view help;
    /// Stores the value (empty for a flag without one); false when the value is not acceptable.
    bool (*apply)(LaunchOptions& options, std::string_view value);
};

// Every flag there is; the parser and the usage text both read this table, so they cannot disagree.
constexpr Flag FLAGS[] = {
    {"--headless", "", "", "run without a window or sound: fixed 1/60 s frames, as fast as the CPU allows",
     [](LaunchOptions& o, std::string_view) {
         o.headless = true;
         return true;
     }},
    {"--offscreen", "", "",
     "render for real without a display (SDL's offscreen driver): fixed 1/60 s frames, for screenshots",
     [](LaunchOptions& o, std::string_view) {
         o.offscreen = true;
         return true;
     }},
    {"--fullscreen", "", "", "open the window fullscreen (F11 switches while playing)",
     [](LaunchOptions& o, std::string_view) {
         o.fullscreen = true;
         return true;
     }},
    {"--windowed", "", "", "open a 540x960 window (the default; F11 switches while playing)",
     [](LaunchOptions& o, std::string_view) {
         // Writes the default back, so that of --fullscreen and --windowed the later one wins.
         o.fullscreen = false;
         return true;
     }},
    {"--size", "WxH", "a size such as 1080x1920 (each side 16 to 8192 pixels)",
     "make the window (or the offscreen picture) W x H pixels instead of 540x960",
     [](LaunchOptions& o, std::string_view v) {
         // Splits at the first lower-case x: "1080x1920" gives 1080 and 1920. In "10x20x30" the
         // second part is "20x30", which ParseWhole refuses.
         const size_t x = v.find('x');
         if (x == std::string_view::npos) return false;
         auto w = ParseWhole<int>(v.substr(0, x));
         // For "540x" this part is empty, which ParseWhole refuses as well, so neither side can be
         // left out.
         auto h = ParseWhole<int>(v.substr(x + 1));
         if (!w || !h || *w < MIN_WINDOW_SIDE || *h < MIN_WINDOW_SIDE || *w > MAX_WINDOW_SIDE || *h > MAX_WINDOW_SIDE)
             return false;
         o.width = *w;
         o.height = *h;
         return true;
     }},
    {"--screenshot", "FILE.png", "a file",
     "write the last rendered frame (with --frames N, frame N) to FILE.png as the run ends",
     [](LaunchOptions& o, std::string_view v) {
         // An empty path in LaunchOptions means that no screenshot was asked for, so an empty
         // value would drop the flag without a word. The other flags that store a path or a scene
         // name refuse it for the same reason.
         if (v.empty()) return false;
         o.screenshotFile = std::filesystem::path(v);
         return true;
     }},
    {"--frames", "N", "a whole number of frames \u2265 1",
     "quit after N frames; without it a run goes on until it is closed or interrupted",
     [](LaunchOptions& o, std::string_view v) {
         auto n = ParseWhole<uint64_t>(v);
         // A limit of 0 would end the run before its first frame; no limit at all is the empty
         // optional, not 0.
         if (!n || *n == 0) return false;
         o.frames = *n;
         return true;
     }},
    {"--seed", "S", "a whole number from 0 to 4294967295",
     "seed the random generator with S (0 to 4294967295), so runs repeat exactly",
     [](LaunchOptions& o, std::string_view v) {
         auto s = ParseWhole<uint32_t>(v);
         // Tests whether there is a number, not what it is: 0 is a valid seed.
         if (!s) return false;
         o.seed = *s;
         return true;
     }},
    {"--data-dir", "DIR", "a folder",
     "keep saved data and the log in DIR (default: $XDG_DATA_HOME/formula-runner, else "
     "~/.local/share/formula-runner); created if missing",
     [](LaunchOptions& o, std::string_view v) {
         if (v.empty()) return false;
         o.dataDir = std::filesystem::path(v);
         return true;
     }},
    {"--content", "DIR", "a folder", "load scenes, templates, pictures and sounds from DIR instead of the built-in folder",
     [](LaunchOptions& o, std::string_view v) {
         if (v.empty()) return false;
         o.contentDir = std::filesystem::path(v);
         return true;
     }},
    {"--input", "FILE", "a file",
     "replay the pointer and keys from FILE (JSON lines, as --record writes them) instead of live input",
     [](LaunchOptions& o, std::string_view v) {
         if (v.empty()) return false;
         o.inputFile = std::filesystem::path(v);
         return true;
     }},
    {"--record", "FILE", "a file",
     "record the run's pointer and keys into FILE, a script --input replays exactly",
     [](LaunchOptions& o, std::string_view v) {
         if (v.empty()) return false;
         o.recordFile = std::filesystem::path(v);
         return true;
     }},
    {"--level", "N", "a whole number \u2265 1",
     "store level N (\u2265 1; beyond the last level number, 999999, that one) in the saved profile before "
     "start-up, so the run plays that level",
     [](LaunchOptions& o, std::string_view v) {
         auto n = ParseWhole<int>(v);
         // Only 0 and numbers beyond int are refused here; a level past the last one is stored as
         // given.
         if (!n || *n == 0) return false;
         o.level = *n;
         return true;
     }},
    {"--report", "FILE.json", "a file",
     "write what happened in the run (outcome, the body, every track object touched) to FILE.json when the "
     "result screen opens (a --headless run ends there, unless an --input script goes on) and, with where the "
     "run ended, when it stops",
     [](LaunchOptions& o, std::string_view v) {
         if (v.empty()) return false;
         o.reportFile = std::filesystem::path(v);
         return true;
     }},
    {"--autoplay", "", "", "let a bot play: it holds the pointer and steers by what it sees on the track ahead",
     [](LaunchOptions& o, std::string_view) {
         o.autoplay = true;
         return true;
     }},
    {"--soak", "N", "a whole number of runs \u2265 1",
     "let the bot play N runs in a row in this one process, collecting on every result screen, and print the "
     "resident memory (VmRSS) before the first run and every 100 runs; implies --autoplay; exits non-zero when a "
     "run gets stuck or --frames ends the soak first",
     [](LaunchOptions& o, std::string_view v) {
         auto n = ParseWhole<int>(v);
         if (!n || *n == 0) return false;
         o.soak = *n;
         // Setting autoplay here lets the later checks on autoplay cover a soak too. No flag turns
         // it off again, so the order of --soak and --autoplay does not matter.
         o.autoplay = true;
         return true;
     }},
    {"--capture-skins", "DIR", "a folder",
     "instead of playing, render every skin of the catalogue into DIR/Skins/Preview/<id>.png (the shop's "
     "pictures) and exit; needs a display or --offscreen",
     [](LaunchOptions& o, std::string_view v) {
         if (v.empty()) return false;
         o.captureSkinsDir = std::filesystem::path(v);
         return true;
     }},
    {"--scene", "NAME", "a scene name",
     "start with the scene content/Scenes/NAME.json instead of the gameplay scene (to look at one screen)",
     [](LaunchOptions& o, std::string_view v) {
         if (v.empty()) return false;
         o.scene = std::string(v);
         return true;
     }},
    {"--verify-levels", "", "",
     "instead of playing, load every level headless one after another and print a table per level: road, gates, "
     "hazards, whether the bot wins, the best Power and gems of any way through the gates, and the fewest gates "
     "that can kill the body; exits non-zero when a level logs an error while loading or cannot be won (winnable: "
     "the bot wins it, or some choice of lane at every row reaches the finish alive); --frames N caps each bot run "
     "(default 4000)",
     [](LaunchOptions& o, std::string_view) {
         o.verifyLevels = true;
         return true;
     }},
    {"--help", "", "", "print this help and exit",
     [](LaunchOptions& o, std::string_view) {
         // Only noted here: parsing goes on, so a mistake elsewhere on the command line is still
         // reported as an error, even with --help.
         o.help = true;
         return true;
     }},
};

// Needs the full name with its dashes and in the same case; abbreviations are not matched. The
// pointer leads into the constant table, so it stays valid and nobody frees it.
const Flag* FindFlag(std::string_view name) {
    for (const Flag& flag : FLAGS)
        if (flag.name == name) return &flag;
    return nullptr;
}

// Appended piecewise: GCC 12 gives a false -Wrestrict warning on "'" + std::string(text) + "'" at -O2.
std::string Quoted(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '\'';
    quoted += text;
    quoted += '\'';
    return quoted;
}

}  // namespace

// The texts behind `args` need to live only as long as this call, since the options and the error
// line keep their own copies.
CommandLine::Result CommandLine::Parse(const std::vector<std::string_view>& args) {
    Result result;
    // Returns the result with the options stored so far still in it, so callers must ask Ok()
    // before they use them.
    auto fail = [&](std::string error) {
        result.error = std::move(error);
        return result;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        if (!arg.starts_with("--")) {
            if (arg.starts_with("-")) return fail("unknown flag " + Quoted(arg) + " (see --help)");
            return fail("unexpected argument " + Quoted(arg) + "; every option is a --flag (see --help)");
        }
        // The first '=' ends the name, so a value may hold more of them: "--data-dir=a=b" gives
        // "a=b". Without one, `equals` is npos and substr takes the whole argument as the name.
        size_t equals = arg.find('=');
        std::string_view name = arg.substr(0, equals);
        const Flag* flag = FindFlag(name);
        if (!flag) return fail("unknown flag " + Quoted(name) + " (see --help)");

        std::string_view value;
        // A flag without a value never takes the next argument: "--headless=1" is refused here,
        // and in "--headless 1" the 1 is refused on the next turn as an unexpected argument.
        if (flag->valueName.empty()) {
            if (equals != std::string_view::npos)
                return fail(std::string(name) + " takes no value, got " + Quoted(arg));
        } else if (equals != std::string_view::npos) {
            value = arg.substr(equals + 1);
        } else if (i + 1 < args.size() && !args[i + 1].starts_with("--")) {
            // A following "--flag" is the next flag, not this one's value: "--frames --headless" is a
            // forgotten number. A value that really starts with "--" can still be given with "=".
            value = args[++i];
        } else {
            return fail(std::string(name) + " needs a value: " + std::string(flag->expects));
        }
        // A single dash does not stop an argument from being taken as a value, so "--frames -5"
        // gets here and the error names '-5'. The same goes for the empty value of "--frames=".
        if (!flag->apply(result.options, value))
            return fail(std::string(name) + " needs " + std::string(flag->expects) + ", got " + Quoted(value));
    }
    // From here on the options are tested against each other. The first clash returns, so with
    // several the order of these tests decides which one is reported.
    const LaunchOptions& o = result.options;
    if (o.headless && o.offscreen)
        return fail("--headless and --offscreen cannot go together: --headless draws nothing, --offscreen draws "
                    "without a display");
    // Since --soak switches autoplay on, one test serves both; the message names --soak when it
    // was given, because the user may never have typed --autoplay.
    if (o.autoplay && !o.inputFile.empty())
        return fail(std::string(o.soak ? "--soak" : "--autoplay") +
                    " and --input cannot go together: both would drive the pointer");
    // `soak` is an optional, so this asks whether the flag was given, not whether its number is
    // non-zero.
    if (o.soak && (!o.captureSkinsDir.empty() || !o.scene.empty()))
        return fail("--soak plays the gameplay scene: it cannot go with --capture-skins or --scene");
    if (o.headless && !o.screenshotFile.empty())
        return fail("--screenshot needs a rendered frame: use it with --offscreen or a window, not --headless");
    if (o.headless && !o.captureSkinsDir.empty())
        return fail("--capture-skins needs rendered pictures: use it with --offscreen or a window, not --headless");
    // --headless is left out of this list on purpose of the message below, which allows it. A new
    // option that clashes with the level check has to be added here by hand.
    if (o.verifyLevels && (o.offscreen || o.autoplay || o.soak || !o.inputFile.empty() || !o.recordFile.empty() || o.level ||
                           !o.reportFile.empty() || !o.captureSkinsDir.empty() || !o.scene.empty() ||
                           !o.screenshotFile.empty()))
        return fail("--verify-levels runs its own headless runs of every level: it goes with --content, --data-dir, "
                    "--seed, --frames and --headless only");
    if (!o.scene.empty() && !o.captureSkinsDir.empty())
        return fail("--scene and --capture-skins cannot go together: the capture runs its own scene");
    return result;
}

CommandLine::Result CommandLine::Parse(int argc, const char* const* argv) {
    std::vector<std::string_view> args;
    // Starts at 1 to skip the program name. The views point into argv and copy nothing.
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return Parse(args);
}

std::string CommandLine::Usage() {
    std::string text = "Usage: formula-runner [flags]\n\nFlags (a value goes after a space or an '='):\n";
    size_t width = 0;
    // Counts the space before the value name even for flags without one, so no left part is longer
    // than `width`. The longest is "--screenshot FILE.png" with 21 characters.
    for (const Flag& flag : FLAGS) width = std::max(width, flag.name.size() + 1 + flag.valueName.size());
    for (const Flag& flag : FLAGS) {
        std::string left = std::string(flag.name);
        if (!flag.valueName.empty()) {
            left += ' ';
            left += flag.valueName;
        }
        // Pads the left part to width + 2, so at least two spaces precede the help and the
        // unsigned subtraction cannot wrap. With a width of 21, "--seed S" (8 characters) gets 15
        // spaces.
        text += "  " + left + std::string(width + 2 - left.size(), ' ') + std::string(flag.help) + "\n";
    }
    return text;
}

}  // namespace app
