/*
 * Checks that launch arguments become either a complete set of options or a single error line. Two
 * tables carry most of the work: rows that must parse are compared with a full LaunchOptions, and
 * rows that must fail are compared with the exact message. Both go through the Parse overload that
 * takes a list without a program name; a separate test covers the argc/argv overload. The last
 * test reads the help text line by line and compares the flags found there with a handwritten set.
 * A new flag or a reworded message therefore needs its row or entry changed here too.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

using app::CommandLine;
using app::LaunchOptions;

namespace {

// One accepted command line and the options it must give. The program name is not part of the
// arguments.
struct GoodCase {
    // The views own no text. They are filled from string literals, which outlive the table; a
    // temporary string put here would leave a dangling view.
    std::vector<std::string_view> args;
    // Holds every option, not just the one under test, so a flag that also changes an unrelated
    // field fails its row.
    LaunchOptions expected;
};

// Builds the expected options by applying one change to the defaults, so a row names only the
// fields that differ. The parameter is a plain function pointer, which only a lambda without
// captures converts to.
LaunchOptions With(void (*change)(LaunchOptions&)) {
    // The defaults come from LaunchOptions itself, so changing a default there moves the
    // expectations along with it; the table does not pin default values.
    LaunchOptions options;
    change(options);
    return options;
}

TEST(CommandLineTest, AcceptsEveryFlagInBothForms) {
    // Rows worth keeping sit on a limit or split a value. 18446744073709551615 is the largest
    // 64-bit frame count, and its neighbour one higher is in the rejecting table. "saves/a=b"
    // shows that only the first "=" separates flag from value. For level ranges, "6-10" sets first
    // 6 and last 10, "8" sets both to 8, and "26-" sets only the first, leaving the last at its
    // default.
    const GoodCase cases[] = {
        {{}, LaunchOptions{}},
        {{"--headless"}, With([](LaunchOptions& o) { o.headless = true; })},
        {{"--headless", "--frames", "5"}, With([](LaunchOptions& o) { o.headless = true; o.frames = 5; })},
        {{"--frames=5"}, With([](LaunchOptions& o) { o.frames = 5; })},
        {{"--frames", "18446744073709551615"}, With([](LaunchOptions& o) { o.frames = UINT64_MAX; })},
        {{"--seed", "0"}, With([](LaunchOptions& o) { o.seed = 0; })},
        {{"--seed=4294967295"}, With([](LaunchOptions& o) { o.seed = UINT32_MAX; })},
        {{"--data-dir", "/tmp/fr data"}, With([](LaunchOptions& o) { o.dataDir = "/tmp/fr data"; })},
        {{"--data-dir=saves/a=b"}, With([](LaunchOptions& o) { o.dataDir = "saves/a=b"; })},
        // A value that starts with "--" can only be given after "=".
        {{"--data-dir=--odd"}, With([](LaunchOptions& o) { o.dataDir = "--odd"; })},
        {{"--content", "../content"}, With([](LaunchOptions& o) { o.contentDir = "../content"; })},
        {{"--help"}, With([](LaunchOptions& o) { o.help = true; })},
        {{"--input", "runs/level3.jsonl", "--record=out.jsonl"},
         With([](LaunchOptions& o) { o.inputFile = "runs/level3.jsonl"; o.recordFile = "out.jsonl"; })},
        {{"--offscreen", "--screenshot", "shots/level 1.png"},
         With([](LaunchOptions& o) { o.offscreen = true; o.screenshotFile = "shots/level 1.png"; })},
        {{"--screenshot=s.png"}, With([](LaunchOptions& o) { o.screenshotFile = "s.png"; })},
        {{"--offscreen", "--capture-skins", "art"},
         With([](LaunchOptions& o) { o.offscreen = true; o.captureSkinsDir = "art"; })},
        {{"--fullscreen"}, With([](LaunchOptions& o) { o.fullscreen = true; })},
        // --windowed is the default, and the later of the two switches wins.
        {{"--windowed"}, LaunchOptions{}},
        {{"--windowed", "--fullscreen"}, With([](LaunchOptions& o) { o.fullscreen = true; })},
        {{"--fullscreen", "--windowed"}, LaunchOptions{}},
        {{"--level", "3"}, With([](LaunchOptions& o) { o.level = 3; })},
        {{"--scene", "UiDemo"}, With([](LaunchOptions& o) { o.scene = "UiDemo"; })},
        {{"--size", "1080x1920"}, With([](LaunchOptions& o) { o.width = 1080; o.height = 1920; })},
        {{"--size=16x8192"}, With([](LaunchOptions& o) { o.width = 16; o.height = 8192; })},
        {{"--level=2147483647"}, With([](LaunchOptions& o) { o.level = INT32_MAX; })},
        {{"--headless", "--autoplay", "--report", "r.json"},
         With([](LaunchOptions& o) { o.headless = true; o.autoplay = true; o.reportFile = "r.json"; })},
        // A soak is played by the bot.
        {{"--headless", "--soak", "1000"},
         With([](LaunchOptions& o) { o.headless = true; o.soak = 1000; o.autoplay = true; })},
        {{"--verify-levels", "--content", "c", "--frames", "900"},
         With([](LaunchOptions& o) { o.verifyLevels = true; o.contentDir = "c"; o.frames = 900; })},
        {{"--verify-levels", "--levels", "6-10"}, With([](LaunchOptions& o) { o.verifyLevels = true; o.firstLevel = 6; o.lastLevel = 10; })},
        {{"--verify-levels", "--levels=26-"}, With([](LaunchOptions& o) { o.verifyLevels = true; o.firstLevel = 26; })},
        {{"--verify-levels", "--levels", "8"}, With([](LaunchOptions& o) { o.verifyLevels = true; o.firstLevel = 8; o.lastLevel = 8; })},
        // The last of a repeated flag wins.
        {{"--frames", "3", "--seed", "9", "--frames=7"}, With([](LaunchOptions& o) { o.frames = 7; o.seed = 9; })},
    };
    for (const GoodCase& c : cases) {
        CommandLine::Result result = CommandLine::Parse(c.args);
        // The joined arguments identify the failing row, since the rows have no names of their
        // own.
        std::string shown;
        for (auto a : c.args) shown += std::string(a) + " ";
        // The parser's own message is added to the output, so a row that is wrongly refused shows
        // the reason. The check does not stop the loop, and later rows still run.
        EXPECT_TRUE(result.Ok()) << shown << "→ " << result.error;
        // Compares with == inside EXPECT_TRUE, so a mismatch reports only the arguments and not
        // which field differs.
        EXPECT_TRUE(result.options == c.expected) << shown;
    }
}

// One refused command line and the whole message it must give.
struct BadCase {
    std::vector<std::string_view> args;
    std::string_view error;
};

TEST(CommandLineTest, RejectsWithOneLineThatSaysWhatIsWrong) {
    // Number rows step just past a limit: 4294967296 is one above the largest 32-bit seed,
    // 2147483648 one above the largest level, and 15 one below the smallest side. A flag with
    // nothing after it says "needs a value", while an empty value after "=" is quoted as got ''.
    // Pairs of flags that exclude each other are given in either order, as with --screenshot
    // before --headless and --headless before --capture-skins.
    const BadCase cases[] = {
        {{"--no-such-flag"}, "unknown flag '--no-such-flag' (see --help)"},
        {{"--no-such-flag=3"}, "unknown flag '--no-such-flag' (see --help)"},
        {{"-h"}, "unknown flag '-h' (see --help)"},
        {{"level3"}, "unexpected argument 'level3'; every option is a --flag (see --help)"},
        {{"--frames"}, "--frames needs a value: a whole number of frames \u2265 1"},
        // The next flag is not taken as the missing value.
        {{"--frames", "--headless"}, "--frames needs a value: a whole number of frames \u2265 1"},
        {{"--seed"}, "--seed needs a value: a whole number from 0 to 4294967295"},
        {{"--data-dir"}, "--data-dir needs a value: a folder"},
        {{"--content"}, "--content needs a value: a folder"},
        {{"--frames", "abc"}, "--frames needs a whole number of frames \u2265 1, got 'abc'"},
        {{"--size", "1080"}, "--size needs a size such as 1080x1920 (each side 16 to 8192 pixels), got '1080'"},
        {{"--size", "15x100"}, "--size needs a size such as 1080x1920 (each side 16 to 8192 pixels), got '15x100'"},
        {{"--size", "100x9000"}, "--size needs a size such as 1080x1920 (each side 16 to 8192 pixels), got '100x9000'"},
        {{"--size", "x100"}, "--size needs a size such as 1080x1920 (each side 16 to 8192 pixels), got 'x100'"},
        {{"--frames", "0"}, "--frames needs a whole number of frames \u2265 1, got '0'"},
        {{"--frames", "-5"}, "--frames needs a whole number of frames \u2265 1, got '-5'"},
        {{"--frames=+5"}, "--frames needs a whole number of frames \u2265 1, got '+5'"},
        {{"--frames", " 5"}, "--frames needs a whole number of frames \u2265 1, got ' 5'"},
        {{"--frames", "5x"}, "--frames needs a whole number of frames \u2265 1, got '5x'"},
        {{"--frames", "1.5"}, "--frames needs a whole number of frames \u2265 1, got '1.5'"},
        {{"--frames="}, "--frames needs a whole number of frames \u2265 1, got ''"},
        {{"--frames", "18446744073709551616"},
         "--frames needs a whole number of frames \u2265 1, got '18446744073709551616'"},
        {{"--seed", "4294967296"}, "--seed needs a whole number from 0 to 4294967295, got '4294967296'"},
        {{"--seed", "-1"}, "--seed needs a whole number from 0 to 4294967295, got '-1'"},
        {{"--seed", "0x10"}, "--seed needs a whole number from 0 to 4294967295, got '0x10'"},
        {{"--data-dir="}, "--data-dir needs a folder, got ''"},
        {{"--input"}, "--input needs a value: a file"},
        {{"--record", "--headless"}, "--record needs a value: a file"},
        {{"--input="}, "--input needs a file, got ''"},
        {{"--headless=yes"}, "--headless takes no value, got '--headless=yes'"},
        {{"--help=1"}, "--help takes no value, got '--help=1'"},
        {{"--screenshot"}, "--screenshot needs a value: a file"},
        {{"--offscreen=1"}, "--offscreen takes no value, got '--offscreen=1'"},
        {{"--headless", "--offscreen"},
         "--headless and --offscreen cannot go together: --headless draws nothing, --offscreen draws without a display"},
        {{"--screenshot", "s.png", "--headless"},
         "--screenshot needs a rendered frame: use it with --offscreen or a window, not --headless"},
        {{"--capture-skins"}, "--capture-skins needs a value: a folder"},
        {{"--scene"}, "--scene needs a value: a scene name"},
        {{"--scene", "Shop", "--capture-skins", "art"},
         "--scene and --capture-skins cannot go together: the capture runs its own scene"},
        {{"--headless", "--capture-skins", "art"},
         "--capture-skins needs rendered pictures: use it with --offscreen or a window, not --headless"},
        {{"--level", "0"}, "--level needs a whole number \u2265 1, got '0'"},
        {{"--level", "-2"}, "--level needs a whole number \u2265 1, got '-2'"},
        {{"--level=1.5"}, "--level needs a whole number \u2265 1, got '1.5'"},
        {{"--level", "2147483648"}, "--level needs a whole number \u2265 1, got '2147483648'"},
        {{"--level"}, "--level needs a value: a whole number \u2265 1"},
        {{"--report="}, "--report needs a file, got ''"},
        {{"--autoplay=yes"}, "--autoplay takes no value, got '--autoplay=yes'"},
        {{"--autoplay", "--input", "run.jsonl"}, "--autoplay and --input cannot go together: both would drive the pointer"},
        {{"--soak", "0"}, "--soak needs a whole number of runs \u2265 1, got '0'"},
        {{"--soak", "3", "--input", "run.jsonl"}, "--soak and --input cannot go together: both would drive the pointer"},
        {{"--soak", "3", "--scene", "Shop"},
         "--soak plays the gameplay scene: it cannot go with --capture-skins or --scene"},
        {{"--verify-levels", "--soak", "3"},
         "--verify-levels runs its own headless runs of every level: it goes with --content, --data-dir, --seed, "
         "--frames, --levels and --headless only"},
        {{"--verify-levels", "--autoplay"},
         "--verify-levels runs its own headless runs of every level: it goes with --content, --data-dir, --seed, "
         "--frames, --levels and --headless only"},
        {{"--level", "3", "--verify-levels"},
         "--verify-levels runs its own headless runs of every level: it goes with --content, --data-dir, --seed, "
         "--frames, --levels and --headless only"},
        {{"--verify-levels", "--levels", "5-3"},
         "--levels needs a range of level numbers such as 1-5, 26- (through the last) or 8, got '5-3'"},
        {{"--verify-levels", "--levels", "0-3"},
         "--levels needs a range of level numbers such as 1-5, 26- (through the last) or 8, got '0-3'"},
        {{"--verify-levels", "--levels=-3"},
         "--levels needs a range of level numbers such as 1-5, 26- (through the last) or 8, got '-3'"},
        {{"--verify-levels", "--levels", "2-x"},
         "--levels needs a range of level numbers such as 1-5, 26- (through the last) or 8, got '2-x'"},
        {{"--headless", "--levels", "1-5"},
         "--levels picks the levels --verify-levels checks: give it with --verify-levels (--level plays one)"},
        // The first problem is reported, and --help does not hide one.
        {{"--frames", "abc", "--bogus"}, "--frames needs a whole number of frames \u2265 1, got 'abc'"},
        {{"--help", "--bogus"}, "unknown flag '--bogus' (see --help)"},
    };
    for (const BadCase& c : cases) {
        CommandLine::Result result = CommandLine::Parse(c.args);
        // The match is on the full text, byte for byte, including the "≥" sign. Every expected
        // message is non-empty, so a command line that parses with no error fails here as well.
        EXPECT_EQ(result.error, c.error);
        // Keeps the error to one line. It runs even when the comparison above has failed, so a
        // message that gained a line break is reported for that too.
        EXPECT_EQ(result.error.find('\n'), std::string::npos);
    }
}

// The first element must be dropped before parsing: a word without leading dashes is refused as an
// unexpected argument, as "level3" is in the table above, so a program path left in would fail the
// parse.
TEST(CommandLineTest, ArgvFormSkipsTheProgramName) {
    const char* argv[] = {"/usr/bin/formula-runner", "--headless", "--frames", "2"};
    // The count of 4 includes the program name, as argc does in main.
    CommandLine::Result result = CommandLine::Parse(4, argv);
    // Stops the test on failure, because the options below mean something only after a successful
    // parse.
    ASSERT_TRUE(result.Ok()) << result.error;
    EXPECT_TRUE(result.options.headless);
    EXPECT_EQ(result.options.frames, 2u);
}

TEST(CommandLineTest, UsageListsExactlyTheFlagsTheParserKnows) {
    std::istringstream usage(CommandLine::Usage());
    // A set makes the order of the help lines irrelevant; a flag listed twice would count once.
    std::set<std::string> listed;
    for (std::string line; std::getline(usage, line);) {
        // Two spaces followed by dashes mark a line that introduces a flag. Headings, and
        // continuation lines indented further, are passed over.
        if (!line.starts_with("  --")) continue;
        std::istringstream words(line);
        std::string flag;
        // Reads up to the next whitespace, so a value placeholder must stand apart from the flag:
        // "--frames N" gives "--frames", but "--frames=N" would be taken whole and miss the set
        // below.
        words >> flag;
        listed.insert(flag);
        std::string description;
        // Takes the rest of the line with its leading spaces and any value placeholder, so these
        // count towards the length checked next. A flag alone on its line leaves this empty and
        // fails.
        std::getline(words, description);
        EXPECT_GT(description.size(), 10u) << "no description: " << line;
    }
    // Equality works both ways: a flag missing from the help text fails, and so does one the help
    // text adds without an entry here. The entries are written by hand and not asked of the
    // parser.
    EXPECT_EQ(listed, (std::set<std::string>{"--headless", "--offscreen", "--fullscreen", "--windowed", "--size", "--screenshot",
                                             "--frames", "--seed", "--data-dir", "--content", "--input", "--record",
                                             "--level", "--report", "--autoplay", "--soak", "--capture-skins", "--scene", "--verify-levels", "--levels",
                                             "--help"}));
}

}  // namespace
