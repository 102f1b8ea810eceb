/*
 * Checks how an input script, one JSON object per line, becomes a list of pointer and key entries.
 * Parse works on text and Load on a file; both give a result that tests false on failure and
 * explain it through the error string. The tests cover the accepted forms, a table of faulty lines
 * with the message each must give, and files that are unreadable or too large.
 */
#include "engine/input/ScriptedInputSource.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/TempFolder.h"

using engine::Key;
using engine::ScriptedInputSource;

namespace {

TEST(ScriptedInputSourceTest, ReadsPointerAndKeyLinesSkippingBlankOnes) {
    // Starts non-empty to show that a successful parse clears an old error.
    std::string error = "stale";
    // The text mixes a CRLF ending, an empty line, a line of spaces, fields in another order,
    // three lines sharing frame 7 and a last line without a newline. The last frame number is the
    // largest 64-bit one, which a double cannot hold exactly.
    auto script = ScriptedInputSource::Parse(
        "{\"frame\": 0, \"down\": true, \"x\": 1.5, \"y\": -2}\r\n"
        "\n"
        "   \n"
        "{\"y\": 4, \"x\": 3, \"down\": true, \"frame\": 7}\n"
        "{\"frame\": 7, \"key\": \"a\"}\n"
        "{\"frame\": 7, \"key\": \"9\"}\n"
        "{\"frame\": 18446744073709551615, \"down\": false}",
        error);
    ASSERT_TRUE(script) << error;
    EXPECT_EQ(error, "");
    const auto& e = script->GetEntries();
    // Seven lines less two blank ones leave five entries. The indexed reads below depend on that
    // count.
    ASSERT_EQ(e.size(), 5u);
    EXPECT_TRUE(!e[0].isKey && e[0].down && e[0].frame == 0 && e[0].position == engine::Vector2(1.5f, -2));
    EXPECT_TRUE(!e[1].isKey && e[1].frame == 7 && e[1].position == engine::Vector2(3, 4));
    EXPECT_TRUE(e[2].isKey && e[2].key == Key::A);
    EXPECT_TRUE(e[3].isKey && e[3].key == Key::Alpha9);
    EXPECT_TRUE(!e[4].isKey && !e[4].down && e[4].frame == UINT64_MAX);

    // A script without entries still counts as a result, so it must not test false as a failure
    // does.
    ASSERT_TRUE(ScriptedInputSource::Parse("", error)) << "an empty script replays no input";
}

struct MalformedCase {
    const char* what;
    // An owned string because some cases are joined at run time from a good line and a faulty one.
    std::string text;
    /// The whole error starts with this ("line N: ...").
    const char* error;
};

TEST(ScriptedInputSourceTest, AMalformedLineIsReportedWithItsLineNumber) {
    const std::string good = "{\"frame\": 1, \"down\": true, \"x\": 1, \"y\": 1}\n";
    const MalformedCase cases[] = {
        {"bad JSON", "{\"frame\": 1, \"down\": true, \"x\": 1, \"y\": 1}\n{\"frame\": 2, \"down\": fals}",
         "line 2: not valid JSON"},
        {"blank lines still count", "\n\n{\"frame\": 2 \"key\": \"a\"}", "line 3: not valid JSON"},
        {"two objects on a line", "{\"frame\": 2, \"key\": \"a\"} {\"frame\": 3, \"key\": \"b\"}",
         "line 1: not valid JSON"},
        {"not an object", "[1, 2]", "line 1: expected an object"},
        {"unknown key name", "{\"frame\": 3, \"key\": \"spcae\"}",
         "line 1: unknown key name \"spcae\" (names are lower case"},
        {"key name in capitals", "{\"frame\": 3, \"key\": \"Space\"}", "line 1: unknown key name \"Space\""},
        {"key name not a string", "{\"frame\": 3, \"key\": 32}", "line 1: unknown key name 32"},
        {"frames out of order", "{\"frame\": 5, \"key\": \"a\"}\n{\"frame\": 9, \"key\": \"b\"}\n{\"frame\": 8, \"key\": \"c\"}",
         "line 3: frame 8 comes after frame 9; lines must be in frame order"},
        {"missing frame", "{\"down\": false}", "line 1: missing \"frame\""},
        {"negative frame", "{\"frame\": -1, \"down\": false}", "line 1: \"frame\" must be a whole number \u2265 0, got -1"},
        {"fractional frame", "{\"frame\": 1.5, \"down\": false}", "line 1: \"frame\" must be a whole number"},
        {"frame as text", "{\"frame\": \"1\", \"down\": false}", "line 1: \"frame\" must be a whole number"},
        {"neither pointer nor key", "{\"frame\": 1}", "line 1: missing \"down\" (the pointer) or \"key\""},
        {"both pointer and key", "{\"frame\": 1, \"down\": false, \"key\": \"a\"}",
         "line 1: a line is either a pointer line"},
        {"down not a boolean", "{\"frame\": 1, \"down\": \"yes\", \"x\": 1, \"y\": 1}",
         "line 1: \"down\" must be true or false, got \"yes\""},
        {"held without y", good + "{\"frame\": 2, \"down\": true, \"x\": 1}",
         "line 2: a held pointer needs \"x\" and \"y\""},
        {"x as text", "{\"frame\": 1, \"down\": true, \"x\": \"270\", \"y\": 1}",
         "line 1: \"x\" must be a number of pixels, got \"270\""},
        {"y beyond a float", "{\"frame\": 1, \"down\": true, \"x\": 1, \"y\": 1e39}",
         "line 1: \"y\" must be a number of pixels"},
        {"release with a position", "{\"frame\": 1, \"down\": false, \"x\": 1, \"y\": 1}",
         "line 1: a release has no \"x\" or \"y\""},
        {"key with a position", "{\"frame\": 1, \"key\": \"a\", \"x\": 1, \"y\": 1}", "line 1: a key line has no"},
        {"misspelt field", "{\"fram\": 1, \"down\": false}", "line 1: unknown field 'fram'"},
        {"two pointer lines in a frame", good + "{\"frame\": 1, \"key\": \"a\"}\n{\"frame\": 1, \"down\": false}",
         "line 3: frame 1 already has a pointer line (line 1)"},
    };
    for (const MalformedCase& c : cases) {
        std::string error;
        EXPECT_FALSE(ScriptedInputSource::Parse(c.text, error)) << c.what;
        // Only the start is compared, which leaves the rest of the wording free to change.
        EXPECT_TRUE(error.starts_with(c.error)) << c.what << ": " << error;
        // The message must stay on one line even where it quotes the script.
        EXPECT_EQ(error.find('\n'), std::string::npos) << c.what << ": " << error;
    }
}

TEST(ScriptedInputSourceTest, AFileThatCannotBeReadSaysWhy) {
    std::string error;
    EXPECT_FALSE(ScriptedInputSource::Load("/nonexistent/input.jsonl", error));
    EXPECT_EQ(error, "cannot read the file: No such file or directory");
    // Linux lets a folder be opened for reading and fails only at the read, so this case has its
    // own message.
    EXPECT_FALSE(ScriptedInputSource::Load(std::filesystem::temp_directory_path(), error));
    EXPECT_EQ(error, "cannot read the file: it is a folder");
}

TEST(ScriptedInputSourceTest, AFileIsReadOnlyUpToTheCapEvenWhenItNeverEnds) {
    testsupport::TempFolder folder("formula-runner-script");
    const std::string line = "{\"frame\": 0, \"down\": true, \"x\": 540, \"y\": 960}\n";
    // A script right at the cap still plays (blank lines are skipped); one byte more is refused.
    std::string text = line;
    // Pads with spaces to exactly the cap. The padding forms a second line that is blank, so one
    // entry is expected below.
    text.resize(ScriptedInputSource::MAX_FILE_BYTES, ' ');
    // The stream is a temporary, closed at the end of the statement, so the whole file is on disk
    // before Load reads it.
    std::ofstream(folder / "at-cap.jsonl", std::ios::binary) << text;
    std::ofstream(folder / "over-cap.jsonl", std::ios::binary) << text << ' ';
    std::string error;
    const auto atCap = ScriptedInputSource::Load(folder / "at-cap.jsonl", error);
    ASSERT_TRUE(atCap) << error;
    EXPECT_EQ(atCap->GetEntries().size(), 1u);
    // /dev/zero reports no size and never ends, so the cap has to apply to the bytes actually
    // read; a check of the file's size alone would let it through.
    for (const std::filesystem::path& file : {folder / "over-cap.jsonl", std::filesystem::path("/dev/zero")}) {
        SCOPED_TRACE(file.string());
        EXPECT_FALSE(ScriptedInputSource::Load(file, error));
        EXPECT_TRUE(error.starts_with("the file is larger than 33554432 bytes")) << error;
    }
}

}  // namespace
