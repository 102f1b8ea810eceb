// The local analytics file: its line format, batches written by the writer thread, flushing and
// closing, rotation at the size limit, and the run's shared sink in the state folder.

#include "engine/platform/AnalyticsSink.h"

#include <gtest/gtest.h>
#include <sys/stat.h>  // mkfifo

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "engine/content/Json.h"
#include "engine/log/Log.h"
#include "engine/platform/Application.h"
#include "engine/prefs/FilePrefsStore.h"
#include "support/SmallDisk.h"
#include "support/TempFolder.h"
#include "support/TestWorld.h"

namespace fs = std::filesystem;
using engine::AnalyticsSink;
using engine::JsonValue;

namespace {

// A file that does not exist gives an empty list, which tests use to check that nothing has been
// written yet.
std::vector<std::string> ReadLines(const fs::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value; after a failure
// the caller goes on with whatever was parsed.
JsonValue Parse(const std::string& line) {
    JsonValue value;
    EXPECT_TRUE(engine::Json::ParseObject(line, value)) << line;
    return value;
}

/// Waits (at most a generous while) for the writer thread to put `count` lines into `file`.
bool WaitForLines(const fs::path& file, size_t count) {
    // The steady clock is immune to changes of the system time. The loop returns as soon as the
    // lines are there, so only a failing test takes the full 10 seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (ReadLines(file).size() >= count) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// The number is stored as text, and one digit always takes the same number of bytes. The rotation
// and reserve tests need lines of equal length and so pass 0 to 9 only.
JsonValue Fields(int n) {
    JsonValue fields = JsonValue::object();
    fields["n"] = std::to_string(n);
    return fields;
}

class AnalyticsSinkTest : public ::testing::Test {
protected:
    testsupport::TempFolder folder{"formula-runner-analytics-sink"};
    // The state folder is not created here, so in most tests the sink has to make it before its
    // first write.
    fs::path file = folder / "state" / AnalyticsSink::FILE_NAME;
    test::TestWorld world;

    // A large batch with 60 seconds leaves Flush or Close as the only way to disk within a test,
    // while a batch of 1 makes every line due at once. The default limit of 1 GiB keeps rotation
    // out of tests that are not about it.
    AnalyticsSink::Options Options(size_t batchEvents, double batchSeconds, uintmax_t rotateBytes = 1u << 30) {
        AnalyticsSink::Options options;
        options.file = file;
        options.batchEvents = batchEvents;
        options.batchSeconds = batchSeconds;
        options.rotateBytes = rotateBytes;
        return options;
    }
};

TEST_F(AnalyticsSinkTest, EachEventIsOneJsonLineWithTimeSessionSinkKindEventAndFields) {
    AnalyticsSink sink(Options(50, 60));
    JsonValue fields = JsonValue::object();
    fields["param"] = "value";
    sink.Write("engine", "custom", "level_7_start", fields);
    sink.Write("sdk", "progression", "Start", JsonValue::array());  // not an object: written as {}
    sink.Flush();

    const std::vector<std::string> lines = ReadLines(file);
    ASSERT_EQ(lines.size(), 2u);
    const JsonValue first = Parse(lines[0]);
    // Parsing keeps the order of the keys in the line, so this comparison pins their order as well
    // as their names.
    std::vector<std::string> keys;
    for (const auto& item : first.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"time", "session", "sink", "kind", "event", "fields"}));
    EXPECT_TRUE(std::regex_match(first["time"].get<std::string>(),
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)")))
        << first["time"];
    EXPECT_EQ(first["session"], sink.SessionId());
    EXPECT_EQ(sink.SessionId().size(), 32u);
    EXPECT_EQ(first["sink"], "engine");
    EXPECT_EQ(first["kind"], "custom");
    EXPECT_EQ(first["event"], "level_7_start");
    EXPECT_EQ(first["fields"], fields);
    const JsonValue second = Parse(lines[1]);
    EXPECT_EQ(second["session"], sink.SessionId());
    EXPECT_EQ(second["fields"], JsonValue::object());

    // Has the same options and file as `sink`, so only the session id can tell the two apart.
    AnalyticsSink other(Options(50, 60));
    EXPECT_NE(other.SessionId(), sink.SessionId()) << "each run's sink has its own session";
}

// Lines are written without building a JSON tree: each must be byte for byte the dump of the tree
// the file's readers (and earlier runs' lines) expect, awkward texts, codes and repeated keys included.
TEST_F(AnalyticsSinkTest, FieldLinesAreTheBytesOfTheSameObjectDumped) {
    using Field = AnalyticsSink::Field;
    struct Case {
        std::string event;
        std::vector<Field> fields;
    };
    // The length 7 is given because the text contains a zero byte, at which a plain C string would
    // end.
    const std::string quoteAndSlash = "say \"hi\" \\ bye", controls = std::string("a\0b\x01\n\t\x7f", 7);
    // `broken` holds a three-byte sequence cut after two bytes and the byte FF, which never occurs
    // in UTF-8.
    const std::string utf8 = "caf\xC3\xA9 \xF0\x9F\x8F\x81", broken = "cut \xE2\x82 and \xFF stray";
    // A number fills the third and fourth places of a field: {"type", "", 99, true} is written as
    // "type":99 and its empty text is ignored. The "numbers" case covers both ends of the 64-bit
    // range.
    const std::vector<Case> cases = {
        {"no_fields", {}},
        {quoteAndSlash, {{"param", quoteAndSlash}}},
        {controls, {{controls, controls}, {"plain", "x"}}},
        {utf8, {{utf8, utf8}}},
        {broken, {{broken, broken}}},
        {"Loaded", {{"type", "", 99, true}, {"sdkName", "local"}, {"placement", "unit/1"}}},
        {"numbers", {{"big", "", INT64_MAX, true}, {"negative", "", INT64_MIN, true}, {"zero", "", 0, true}}},
        // A repeated key keeps its first place and its last value, as in an object built in order.
        {"merged", {{"a", "global"}, {"b", "global"}, {"a", "own"}, {"c", "own"}, {"a", "last"}}},
    };
    AnalyticsSink sink(Options(50, 60));
    for (const Case& c : cases) sink.Write("sdk", "design", c.event, c.fields);
    sink.Flush();

    const std::vector<std::string> lines = ReadLines(file);
    ASSERT_EQ(lines.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        JsonValue expected = JsonValue::object();
        // The time cannot be predicted, so it is copied from the line under test and not checked
        // here; all else is built independently.
        expected["time"] = Parse(lines[i])["time"];
        expected["session"] = sink.SessionId();
        expected["sink"] = "sdk";
        expected["kind"] = "design";
        expected["event"] = cases[i].event;
        // Assigning to an existing key overwrites it in place, so the "merged" case gives
        // {"a":"last","b":"global","c":"own"}.
        JsonValue fields = JsonValue::object();
        for (const Field& field : cases[i].fields) {
            if (field.isNumber)
                fields[std::string(field.key)] = field.number;
            else
                fields[std::string(field.key)] = std::string(field.text);
        }
        expected["fields"] = fields;
        EXPECT_EQ(lines[i], engine::Json::Dump(expected)) << "case " << i;
    }
}

TEST_F(AnalyticsSinkTest, LinesWaitForAFullBatchOrTheBatchInterval) {
    {
        AnalyticsSink sink(Options(3, 60));
        sink.Write("sdk", "design", "a", Fields(1));
        sink.Write("sdk", "design", "b", Fields(2));
        // Two of three, and a minute to go: nothing may have reached the disk yet.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_TRUE(ReadLines(file).empty());
        // The third line completes the batch of 3, so it alone must wake the writer with most of
        // the 60 seconds left.
        sink.Write("sdk", "design", "c", Fields(3));
        EXPECT_TRUE(WaitForLines(file, 3)) << "a full batch is written without a flush";
    }
    // The first sink ended with its block, so it cannot write to the file again after this
    // removal.
    fs::remove(file);
    // One line never fills a batch of 1000, which leaves the 0.05 second interval as the only
    // trigger.
    AnalyticsSink sink(Options(1000, 0.05));
    sink.Write("sdk", "design", "late", Fields(4));
    EXPECT_TRUE(WaitForLines(file, 1)) << "a lone line is written once the interval passed";
}

TEST_F(AnalyticsSinkTest, FlushAndCloseWriteEverythingQueuedAndWritingGoesOnAfterClose) {
    AnalyticsSink sink(Options(1000, 60));
    for (int i = 0; i < 10; ++i) sink.Write("sdk", "design", "e" + std::to_string(i), Fields(i));
    sink.Flush();
    // Read without waiting: Flush may return only when the queued lines are in the file.
    EXPECT_EQ(ReadLines(file).size(), 10u);
    sink.Write("sdk", "design", "last", Fields(10));
    sink.Close();
    ASSERT_EQ(ReadLines(file).size(), 11u);
    EXPECT_EQ(Parse(ReadLines(file).back())["event"], "last");

    // Writing to a closed sink starts it again under the same session id, and the second Close
    // must write this line too.
    sink.Write("engine", "custom", "after", Fields(11));
    sink.Close();
    const std::vector<std::string> lines = ReadLines(file);
    ASSERT_EQ(lines.size(), 12u) << "a closed sink starts again, appending";
    EXPECT_EQ(Parse(lines.back())["session"], sink.SessionId());
}

TEST_F(AnalyticsSinkTest, RotatesBeforeALineWouldPassTheLimitKeepingOneOlderFile) {
    // += appends the suffix to the file name of a copy; /= would have added another folder level.
    const fs::path rotated = fs::path(file) += AnalyticsSink::ROTATED_SUFFIX;
    // Measure one line, then allow three per file.
    uintmax_t lineBytes = 0;
    {
        AnalyticsSink probe(Options(1000, 60));
        probe.Write("sdk", "design", "e00", Fields(0));
        probe.Close();
        // Measured after Close, so the line and its line end are both on disk. All later lines
        // have this length: event names of three characters, a one-digit field, and a time and
        // session of fixed width.
        lineBytes = fs::file_size(file);
        fs::remove(file);
    }
    // Three and a half lines: with lines of 200 bytes the limit is 700, so three (600) fit and a
    // fourth (800) does not. The spare half keeps the test off the exact boundary.
    const uintmax_t limit = lineBytes * 3 + lineBytes / 2;
    AnalyticsSink sink(Options(1000, 60, limit));
    auto write = [&](int from, int to) {
        // The event number is padded to two digits and the field is cut to one, which keeps the
        // lines equally long.
        for (int i = from; i < to; ++i) sink.Write("sdk", "design", (i < 10 ? "e0" : "e") + std::to_string(i), Fields(i % 10));
        sink.Flush();
    };
    auto events = [&](const fs::path& path) {
        std::vector<std::string> names;
        for (const std::string& line : ReadLines(path)) names.push_back(Parse(line)["event"]);
        return names;
    };

    write(0, 3);
    EXPECT_FALSE(fs::exists(rotated)) << "three lines fit";
    // e03 would be the fourth line, so the first three move to the older file and e03 begins a new
    // one.
    write(3, 5);
    EXPECT_EQ(events(rotated), (std::vector<std::string>{"e00", "e01", "e02"}));
    EXPECT_EQ(events(file), (std::vector<std::string>{"e03", "e04"}));
    // e05 still fits as the third line; e06 forces the next rotation, which replaces the older
    // file holding e00 to e02.
    write(5, 8);
    EXPECT_EQ(events(rotated), (std::vector<std::string>{"e03", "e04", "e05"})) << "the older file is dropped";
    EXPECT_EQ(events(file), (std::vector<std::string>{"e06", "e07"}));
    EXPECT_LE(fs::file_size(file), limit);
    EXPECT_LE(fs::file_size(rotated), limit);

    // A file left by an earlier run counts towards the limit.
    sink.Close();
    AnalyticsSink next(Options(1000, 60, limit));
    // The file already holds e06 and e07, so e08 is its third line and e09 must rotate. A sink
    // that counted from zero would put all four in one file.
    next.Write("sdk", "design", "e08", Fields(8));
    next.Write("sdk", "design", "e09", Fields(9));
    next.Flush();
    EXPECT_EQ(events(rotated), (std::vector<std::string>{"e06", "e07", "e08"}));
    EXPECT_EQ(events(file), (std::vector<std::string>{"e09"}));
}

TEST_F(AnalyticsSinkTest, WithoutAFileOrWithAnUnwritableOneLinesAreDroppedQuietly) {
    // Default options name no file, so there is nowhere to write and nothing may be created.
    AnalyticsSink nowhere(AnalyticsSink::Options{});
    nowhere.Write("sdk", "design", "x", Fields(0));
    nowhere.Flush();  // returns: nothing queued
    EXPECT_TRUE(fs::is_empty(folder.Path()));

    // The state "folder" is a file: the writer warns once and drops the lines.
    std::ofstream(folder / "state") << "not a folder";
    engine::LogCapture log;
    // A batch of 1 makes each line due by itself, so the second failure has a chance to warn
    // again; the check below allows one warning for both.
    AnalyticsSink blocked(Options(1, 60));
    blocked.Write("sdk", "design", "x", Fields(0));
    blocked.Write("sdk", "design", "y", Fields(1));
    blocked.Flush();
    blocked.Close();
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "events are dropped"));
}

TEST_F(AnalyticsSinkTest, ALinkOrAPipeUnderTheFileNameIsNeverWrittenThroughOrWaitedOn) {
    const fs::path target = folder / "elsewhere.txt";
    struct Case {
        const char* name;
        // A function rather than a ready-made entry, because the loop first has to clear the state
        // folder and create it anew.
        std::function<void()> make;
    };
    // Opening a pipe for writing normally blocks until someone reads it, so a sink that simply
    // opened the file would hang. Opening a link to nothing for writing would create its target.
    const Case cases[] = {
        {"a link to a file", [&] { std::ofstream(target) << "keep"; fs::create_symlink(target, file); }},
        {"a link to nothing yet", [&] { fs::create_symlink(target, file); }},
        {"a pipe nobody reads", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Leftovers of the previous case go first, since neither a link nor a pipe can be created
        // under a name already in use.
        fs::remove_all(folder / "state");
        fs::remove(target);
        fs::create_directories(folder / "state");
        c.make();
        // Tells the cases apart afterwards: an existing target must keep its one line, and a
        // missing one must stay missing.
        const bool targetBefore = fs::exists(target);
        engine::LogCapture log;
        {
            AnalyticsSink sink(Options(1, 60));
            sink.Write("sdk", "design", "x", Fields(0));
            sink.Write("sdk", "design", "y", Fields(1));
            sink.Flush();  // returns: the lines are dropped, not waiting on the pipe
        }
        // The sink is destroyed by now, so no late write can follow these checks.
        EXPECT_EQ(fs::exists(target), targetBefore);
        if (targetBefore) {
            EXPECT_EQ(ReadLines(target), std::vector<std::string>{"keep"});
        }
        EXPECT_EQ(log.CountLevel(engine::LogLevel::Warning), 1u);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "other than a plain file")) << log.Entries()[0].message;
    }
}

TEST_F(AnalyticsSinkTest, LinesThatWouldEatIntoTheReserveForSavesAreDroppedWithOneWarning) {
    // The callback captures this by reference, so changing it changes the disk the sink sees. Each
    // change comes after a Flush, so every line is judged by the value meant for it.
    uintmax_t free = 1u << 20;
    AnalyticsSink::Options options = Options(1, 60);
    options.reserveBytes = 64 * 1024;
    options.freeSpace = [&](const fs::path& where) {
        // The question is put about the folder, not about the file, which may not exist yet.
        EXPECT_EQ(where, file.parent_path());
        return std::optional<uintmax_t>(free);
    };
    engine::LogCapture log;
    AnalyticsSink sink(options);
    sink.Write("sdk", "design", "roomy", Fields(0));
    sink.Flush();
    // Gives the length of every line to come, as "roomy" and "tight" have five letters each and
    // the field is one digit. ReadLines strips the line end, hence the extra 1 below.
    const std::string line = ReadLines(file).at(0);

    // Right at the edge: the line (and its end) fits only if the reserve is still whole after it.
    free = options.reserveBytes + line.size() + 1;
    sink.Write("sdk", "design", "roomy", Fields(1));
    sink.Flush();
    // One byte less than before. With a line of 150 characters, 65536 + 151 left exactly the
    // reserve of 65536 after writing, but 65536 + 150 would leave 65535, so these lines are
    // dropped.
    free = options.reserveBytes + line.size();
    for (int n = 2; n < 6; ++n) sink.Write("sdk", "design", "tight", Fields(n));
    sink.Flush();
    EXPECT_EQ(ReadLines(file).size(), 2u);
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Warning), 1u) << "said once, not per line";
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "to keep room for saving the game"));

    // Room again (the player cleared the disk): lines are written again, still without a second warning.
    free = 1u << 20;
    sink.Write("sdk", "design", "roomy", Fields(6));
    sink.Flush();
    EXPECT_EQ(ReadLines(file).size(), 3u);
    // A second shortage after a successful write: the warning must stay at one for the life of the
    // sink, not one per shortage.
    free = 0;
    sink.Write("sdk", "design", "tight", Fields(7));
    sink.Flush();
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Warning), 1u);

    // A disk that cannot be measured is not taken for a full one.
    AnalyticsSink::Options unknown = Options(1, 60);
    // An empty optional means the free space is unknown, and the line is then written as if there
    // were room.
    unknown.freeSpace = [](const fs::path&) { return std::optional<uintmax_t>(); };
    AnalyticsSink blind(unknown);
    blind.Write("sdk", "design", "unmeasured", Fields(8));
    blind.Flush();
    EXPECT_EQ(ReadLines(file).size(), 4u);
}

TEST_F(AnalyticsSinkTest, OnASmallRealDiskAnalyticsStopBeforeTheSpaceASaveNeedsIsGone) {
    const fs::path disk = folder / "disk";
    testsupport::Mount small = testsupport::Mount::Tmpfs(disk, 640);
    // Mounting usually needs rights that an ordinary user lacks, so a refusal skips the test
    // rather than failing it.
    if (!small.Ok()) GTEST_SKIP() << small.Error() << "; the reserve itself is covered by the test above";
    // The reserve and the free space callback keep their defaults, so the sink has to measure the
    // real disk.
    AnalyticsSink::Options options = Options(20, 60);
    options.file = disk / "state" / AnalyticsSink::FILE_NAME;
    engine::LogCapture log;
    {
        // Far more than the disk holds: without the reserve the lines take all of it.
        AnalyticsSink sink(options);
        JsonValue fields = Fields(0);
        fields["padding"] = std::string(400, 'x');
        // The padding alone comes to 3000 * 400 = 1,200,000 bytes.
        for (int n = 0; n < 3000; ++n) sink.Write("sdk", "design", "level_1_start", fields);
        sink.Flush();
    }
    EXPECT_GE(testsupport::FreeBytes(disk), AnalyticsSink::DEFAULT_RESERVE_BYTES);
    // A lower bound as well, since a sink that wrote nothing would pass the check of the free
    // space.
    EXPECT_GT(fs::file_size(options.file), 128u * 1024u) << "analytics still had the space above the reserve";
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "to keep room for saving the game"));

    // A store of the game's size, with its backup and temporary file, still fits.
    engine::FilePrefsStore store(disk);
    // Each round saves 8 KiB of a different letter, so the content really changes, and later
    // rounds save while the earlier file is still there.
    for (int i = 0; i < 3; ++i) {
        store.SetString("user.dat", std::string(8 * 1024, static_cast<char>('a' + i)));
        EXPECT_TRUE(store.Save()) << "save " << i;
    }
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 0u);
}

TEST_F(AnalyticsSinkTest, TheSharedSinkLivesInTheStateFolderAndClosingItWritesWhatWaits) {
    {
        // No state folder yet: nothing is written anywhere.
        std::shared_ptr<AnalyticsSink> none = AnalyticsSink::Shared();
        EXPECT_TRUE(none->GetOptions().file.empty());
    }
    // Once the path is set, the next call to Shared must give a sink with a file, even though an
    // earlier call gave one without.
    engine::Application::SetStatePath(folder / "state");
    std::shared_ptr<AnalyticsSink> shared = AnalyticsSink::Shared();
    EXPECT_EQ(shared->GetOptions().file, file);
    EXPECT_EQ(shared->GetOptions().batchEvents, AnalyticsSink::DEFAULT_BATCH_EVENTS);
    EXPECT_EQ(shared->GetOptions().rotateBytes, AnalyticsSink::DEFAULT_ROTATE_BYTES);
    // Repeated calls must return the same object, so that all callers share one queue and one
    // session.
    EXPECT_EQ(AnalyticsSink::Shared(), shared);
    shared->Write("engine", "custom", "quit", Fields(0));
    // Copied now, because the sink is let go in the next step and the id is compared after
    // closing.
    const std::string session = shared->SessionId();
    // Drops the test's own reference, so nothing here keeps the old sink alive through
    // CloseShared.
    shared.reset();

    // Quit: well inside the batch interval, the line is on disk once CloseShared returns.
    AnalyticsSink::CloseShared();
    const std::vector<std::string> lines = ReadLines(file);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(Parse(lines[0])["event"], "quit");
    EXPECT_NE(AnalyticsSink::Shared()->SessionId(), session) << "a new run, a new session";
    // The check above started another shared sink; closing it keeps it from outliving this test
    // and its temporary folder.
    AnalyticsSink::CloseShared();
}

}  // namespace
