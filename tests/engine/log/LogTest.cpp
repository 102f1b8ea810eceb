// The log's file: what it refuses to open.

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

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class LogFileTest : public ::testing::Test {
protected:
    void TearDown() override { Log::OpenFile({}); }

    testsupport::TempFolder folder{"formula-runner-log"};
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
        EXPECT_FALSE(fs::exists(created));
    }
    fs::remove_all(folder / "state");
    ASSERT_TRUE(Log::OpenFile(file));
    Log::Warning("kept");
    EXPECT_EQ(Read(file), "[warning] kept\n");
}
