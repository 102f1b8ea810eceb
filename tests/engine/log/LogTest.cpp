// The log's file: what it refuses to open, and that what it writes is one safe line per message.

#include "engine/log/Log.h"

#include <sys/stat.h>  // mkfifo

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/TempFolder.h"

namespace fs = std::filesystem;
using engine::Log;

namespace {

// Gives the bytes exactly as they are on disk, or an empty string when the file cannot be opened.
std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class LogFileTest : public ::testing::Test {
protected:
    // The log is shared by the whole process, so the empty path makes it let go of the file. This
    // runs before the fixture's members, and with them the folder, are destroyed.
    void TearDown() override { Log::OpenFile({}); }

    testsupport::TempFolder folder{"formula-runner-log"};
    // Must stay below folder, since members are initialised in the order they are declared.
    const fs::path file = folder / "state" / "game.log";
};

}  // namespace

TEST_F(LogFileTest, ALinkOrAPipeInPlaceOfTheLogIsRefusedAndNeverWrittenThrough) {
    const fs::path victim = folder / "victim.txt";
    const fs::path created = folder / "created-by-the-link.txt";
    struct Case {
        const char* name;
        fs::path target;  // empty: a pipe
    };
    for (const Case& c : {Case{"a link to a file", victim}, Case{"a link to nothing yet", created}, Case{"a pipe", {}}}) {
        SCOPED_TRACE(c.name);
        // Clears the last round's link or pipe, as neither can be made over an existing name.
        // Removing a link leaves its target alone.
        fs::remove_all(folder / "state");
        fs::create_directories(folder / "state");
        std::ofstream(victim, std::ios::trunc) << "keep\n";
        if (c.target.empty())
            ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
        else
            fs::create_symlink(c.target, file);
        EXPECT_FALSE(Log::OpenFile(file));  // returns at once, not waiting for a reader
        Log::Warning("after the refused open");
        EXPECT_EQ(Read(victim), "keep\n");
        // Opening a dangling link for writing with creation allowed would make the file it points
        // to.
        EXPECT_FALSE(fs::exists(created));
    }
    fs::remove_all(folder / "state");
    // The state folder was just removed, so OpenFile has to create it.
    ASSERT_TRUE(Log::OpenFile(file));
    Log::Warning("kept");
    // Read while the log is still open, so a message must have reached the file by the time
    // Warning returns.
    EXPECT_EQ(Read(file), "[warning] kept\n");
}

TEST_F(LogFileTest, WhatIsNotPrintableUtf8IsEscapedSoEveryMessageIsOneSafeLine) {
    struct Case {
        const char* name;
        std::string message;
        std::string written;
    };
    // Bad bytes are escaped one by one and the good text around them stays. The damaged entry
    // needs its length of 20 because it holds a NUL, where a plain literal would end after 17. The
    // split before "b" keeps that letter out of the hex escape.
    const Case cases[] = {
        {"plain text and tabs", "level 3\tdone", "level 3\tdone"},
        {"valid UTF-8 of every length", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8f\x81", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8f\x81"},
        {"raw bytes of a damaged file", std::string("skipped entry '\xff\xfe\x00x'", 20), "skipped entry '\\xff\\xfe\\x00x'"},
        {"a forged second line", "key\n[error] forged", "key\\x0a[error] forged"},
        {"terminal controls", "\x1b[2J\r\x7f", "\\x1b[2J\\x0d\\x7f"},
        {"a C1 control in UTF-8", "a\xc2\x9b" "b", "a\\xc2\\x9bb"},
        {"an overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
        {"a surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        {"a sequence cut off at the end", "ok \xe2\x82", "ok \\xe2\\x82"},
        {"a lead byte before ASCII", "\xe2(x", "\\xe2(x"},
    };
    ASSERT_TRUE(Log::OpenFile(file));
    std::string expected;
    for (const Case& c : cases) {
        Log::Error(c.message);
        expected += "[error] " + c.written + "\n";
    }
    Log::OpenFile({});
    EXPECT_EQ(Read(file), expected);
    // A capture still records the message as it was given: tests match what the code said.
    engine::LogCapture capture;
    Log::Warning("raw \xff");
    EXPECT_EQ(capture.Entries().at(0).message, "raw \xff");
}
