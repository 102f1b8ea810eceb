// Whole runs of the game, each in a child process so that a crash is a result and not the end of the
// suite, on a copy of the shipped content and a data folder holding what a hostile or unlucky file
// could put there: nesting deep enough to overflow any recursive reader, fonts whose offsets point
// out of the file, counts and sizes far beyond anything a level needs. The game must end by itself
// with exit 0, name each problem in its log, and keep the player's unreadable progress.

#include <sys/wait.h>  // waitpid
#include <fcntl.h>     // open
#include <unistd.h>    // fork, dup2, _exit

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Application.h"
#include "engine/prefs/FilePrefsStore.h"
#include "playerdata/Profile.h"
#include "shop/ShopManager.h"
#include "support/RunFiles.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

const fs::path SHIPPED = FR_DEFAULT_CONTENT_DIR;

using testsupport::ReadText;
using testsupport::WriteText;

/// JSON nested `depth` arrays deep inside one object: a hundred thousand overflows any recursive reader.
std::string DeepJson(size_t depth = 100000) {
    return "{\"a\": " + std::string(depth, '[') + std::string(depth, ']') + "}";
}

/// How a child run ended.
struct Ended {
    bool exited = false;
    int code = -1;
    int signal = 0;
    /// What it wrote to stdout and stderr.
    std::string output;
};

class HostileContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(SHIPPED / "Levels" / "Level01.json")) GTEST_SKIP() << "no level content";
        // A copy, not a link: a content folder reached through links resolves outside itself.
        fs::copy(SHIPPED, content, fs::copy_options::recursive);
        fs::create_directories(data);
    }

    /// Plays level 1 headless with the bot for `frames` frames in a child process; `extra` arguments
    /// follow. The log is read back into `log`.
    Ended Play(int frames, std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"formula-runner", "--headless", "--autoplay", "--level", "1",
                                         "--frames", std::to_string(frames), "--content", content.string(),
                                         "--data-dir", data.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunChild(args);
    }

    Ended RunChild(const std::vector<std::string>& args) {
        const fs::path outputFile = tmp / "output.txt";
        const pid_t child = ::fork();
        if (child == 0) {
            const int out = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(out, 1);
            ::dup2(out, 2);
            std::vector<const char*> argv;
            for (const std::string& a : args) argv.push_back(a.c_str());
            ::_exit(app::RunApplication(static_cast<int>(argv.size()), argv.data()));
        }
        Ended ended;
        int status = 0;
        if (child < 0 || ::waitpid(child, &status, 0) != child) return ended;
        ended.exited = WIFEXITED(status);
        ended.code = ended.exited ? WEXITSTATUS(status) : -1;
        ended.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        ended.output = ReadText(outputFile);
        log = ReadText(data / "state" / "formula-runner.log");
        return ended;
    }

    /// The log's lines that hold every one of `pieces`.
    std::vector<std::string> LinesWith(std::initializer_list<std::string> pieces) const {
        return testsupport::LinesWith(log, pieces);
    }

    /// The files of the temporary folder outside the content copy, by path relative to it.
    std::vector<std::string> FilesOutsideContent() const {
        std::vector<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(tmp.Path()))
            if (entry.is_regular_file() && !entry.path().string().starts_with(content.string()))
                files.push_back(fs::relative(entry.path(), tmp.Path()).string());
        std::sort(files.begin(), files.end());
        return files;
    }

    testsupport::TempFolder tmp{"fr-hostile"};
    const fs::path content = tmp / "content";
    const fs::path data = tmp / "data";
    std::string log;
};

#define EXPECT_ENDED_CLEANLY(ended)                                                                    \
    EXPECT_TRUE((ended).exited && (ended).code == 0)                                                   \
        << "exit " << (ended).code << ", signal " << (ended).signal << "\n" << (ended).output << "\n" << log

TEST_F(HostileContentTest, DeepNestingInEverySavedRecordOverlayAndContentFileIsRefusedAndTheGameRuns) {
    const std::string deep = DeepJson();
    {
        engine::FilePrefsStore store(data);
        store.SetString(Profile::SAVE_NAME, deep);
        store.SetString(ShopManager::SAVE_NAME, deep);
        ASSERT_TRUE(store.Save());
    }
    WriteText(data / "remote-config.json", deep);
    WriteText(data / "ads-settings.json", deep);
    WriteText(content / "RemoteConfig.json", deep);
    WriteText(content / "Skins" / "Robot.json", deep);

    const std::string tooDeep = "nested deeper than 128 levels";
    const Ended first = Play(600);
    EXPECT_ENDED_CLEANLY(first);
    EXPECT_EQ(LinesWith({"[warning]", "Profile: the saved 'user.dat' could not be read", tooDeep}).size(), 1u) << log;
    EXPECT_EQ(LinesWith({"[warning]", (data / "remote-config.json").string(), tooDeep}).size(), 1u) << log;
    EXPECT_FALSE(LinesWith({"[warning]", (data / "ads-settings.json").string(), tooDeep}).empty()) << log;
    EXPECT_EQ(LinesWith({"[warning]", "'RemoteConfig'", tooDeep}).size(), 1u) << log;
    {
        // The unreadable profile is kept beside the new one the run saved.
        engine::FilePrefsStore store(data);
        EXPECT_EQ(store.GetString(Profile::CORRUPT_SAVE_NAME), deep);
        EXPECT_TRUE(Json::parse(store.GetString(Profile::SAVE_NAME), nullptr, false).is_object());
        EXPECT_TRUE(Json::parse(store.GetString(ShopManager::SAVE_NAME), nullptr, false).is_object());
    }

    // The next start finds what the first one saved; the overlays are still refused, not fatal.
    const Ended second = Play(600);
    EXPECT_ENDED_CLEANLY(second);
    EXPECT_TRUE(LinesWith({"Profile: the saved"}).empty()) << log;
    EXPECT_FALSE(LinesWith({"[warning]", (data / "ads-settings.json").string(), tooDeep}).empty()) << log;
    EXPECT_EQ(engine::FilePrefsStore(data).GetString(Profile::CORRUPT_SAVE_NAME), deep);
    for (const std::string& file : FilesOutsideContent())
        EXPECT_TRUE(file.starts_with("data/") || file == "output.txt") << file;
}

/// The first component of `type` in the object tree `node`, or nullptr.
Json* FindComponent(Json& node, const std::string& type) {
    if (!node.is_object()) return nullptr;
    if (auto it = node.find("components"); it != node.end() && it->is_array())
        for (Json& component : *it)
            if (component.value("type", "") == type) return &component;
    for (const char* list : {"children", "objects"})
        if (auto it = node.find(list); it != node.end() && it->is_array())
            for (Json& child : *it)
                if (Json* found = FindComponent(child, type)) return found;
    return nullptr;
}

struct ContentFault {
    const char* what;
    /// The content file changed, under the content folder.
    const char* file;
    std::function<void(Json& file)> plant;
    /// What its error line says after the file's name and the JSON path.
    std::string error;
};

TEST_F(HostileContentTest, ContentAskingForMoreThanItsCapsIsRefusedAtLoadWithThePathAndTheCap) {
    const auto road = [](Json& level) -> Json& {
        Json* found = FindComponent(level, "SolidRoad");
        if (!found) throw std::runtime_error("level 1 has no SolidRoad");
        return (*found)["fields"]["points"];
    };
    const ContentFault faults[] = {
        {"a road a million units long", "Levels/Level01.json",
         [&](Json& level) { road(level) = Json::parse("[[0, 0, 0], [0, 0, 1000000]]"); },
         "/fields: the points make a segment 1000000 units long, longer than 5000, the most a segment may be"},
        {"a million road points", "Levels/Level01.json",
         [&](Json& level) {
             Json points = Json::array();
             for (int i = 0; i < 1000000; ++i) points.push_back({0, 0, i * 1e-4});
             road(level) = std::move(points);
         },
         "/fields/points: a list of 1000000 entries is longer than 10000, the most content may hold"},
        {"a coordinate near the float limit", "Levels/Level01.json",
         [](Json& level) { level["children"][0]["transform"]["position"] = {0, 3e38, 0}; },
         "/children/0/transform/position: 3e+38 is beyond \u00b11000000, the bound of every number in content"},
        {"a billion icons", "Scenes/Result.json",
         [](Json& scene) { (*FindComponent(scene, "CollectAnimation"))["fields"]["amount"] = 1000000000; },
         "/fields/amount: 1e+09 is outside 0..1000, the range this field takes"},
    };
    for (const ContentFault& fault : faults) {
        SCOPED_TRACE(fault.what);
        fs::remove_all(data);
        const fs::path file = content / fault.file;
        fs::copy_file(SHIPPED / fault.file, file, fs::copy_options::overwrite_existing);
        Json json = Json::parse(ReadText(file));
        fault.plant(json);
        WriteText(file, json.dump());
        // Long enough for the bot to reach the result screen, where the icons are.
        const Ended ended = Play(3600);
        EXPECT_ENDED_CLEANLY(ended);
        const auto lines = LinesWith({"[error]", file.string() + ": /", fault.error});
        EXPECT_EQ(lines.size(), 1u) << log;
        fs::copy_file(SHIPPED / fault.file, file, fs::copy_options::overwrite_existing);
    }
}

TEST_F(HostileContentTest, AFontWhoseOffsetsPointOutsideTheFileIsRefusedAndTheGameDrawsWithoutIt) {
    // The glyph index points past the end of the outlines: stb_truetype would read there on the first
    // label it draws, and the developer overlay's copy of it on building its atlas.
    const fs::path font = content / "Fonts" / "DejaVuSans-Bold.ttf";
    std::string bytes = ReadText(font);
    const auto u32 = [&](size_t at) {
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<uint8_t>(bytes[at + i]);
        return v;
    };
    size_t loca = 0;
    const size_t tables = (size_t(uint8_t(bytes[4])) << 8) | uint8_t(bytes[5]);
    for (size_t entry = 12; entry < 12 + 16 * tables; entry += 16)
        if (bytes.compare(entry, 4, "loca") == 0) loca = u32(entry + 8);
    ASSERT_NE(loca, 0u);
    for (size_t i = 0; i < 64; ++i) bytes[loca + 4 + i] = '\xff';
    WriteText(font, bytes);

    // The developer overlay reads its font only once it has something to draw: F3 shows it.
    const fs::path keys = tmp / "f3.jsonl";
    WriteText(keys, "{\"frame\": 5, \"key\": \"f3\"}\n");
    const fs::path shot = tmp / "shot.png";
    const Ended ended = RunChild({"formula-runner", "--offscreen", "--frames", "30", "--screenshot", shot.string(),
                                  "--content", content.string(), "--data-dir", data.string(), "--input",
                                  keys.string()});
    EXPECT_ENDED_CLEANLY(ended);
    EXPECT_EQ(LinesWith({"[error]", "font 'Fonts/DejaVuSans-Bold' (" + font.string() + "): its 'loca' table points glyph",
                         "text in it draws nothing"})
                  .size(),
              1u)
        << log;
    EXPECT_EQ(LinesWith({"[warning]", "debug GUI: the font " + font.string() + " is not used"}).size(), 1u) << log;
    EXPECT_TRUE(fs::is_regular_file(shot)) << "the frame was still drawn";
}

}  // namespace
