// Whole headless runs of the game on a copy of the shipped content with one fault planted: the fault
// is named in the run's log file (the file and what is wrong with it) and the game still starts and
// plays what it can, ending with exit code 0.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Application.h"
#include "engine/prefs/FilePrefsStore.h"
#include "shop/ShopManager.h"
#include "support/RunFiles.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

const fs::path SHIPPED = FR_DEFAULT_CONTENT_DIR;

using testsupport::ReadText;
using testsupport::WriteText;

class BadContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(SHIPPED / "Levels" / "Level01.json")) GTEST_SKIP() << "no level content";
        // A copy, not a link: a content folder reached through links resolves outside itself.
        fs::copy(SHIPPED, content, fs::copy_options::recursive);
    }

    /// Plays level 1 headless with the bot on the planted content for at most `frames` frames; the
    /// exit code is kept in `exitCode`, the log and the report are read back.
    void Play(int frames) {
        const fs::path reportFile = tmp / "report.json";
        const std::vector<std::string> args = {"formula-runner", "--headless", "--autoplay", "--level", "1",
                                               "--frames", std::to_string(frames), "--report", reportFile.string(),
                                               "--content", content.string(), "--data-dir", data.string()};
        std::vector<const char*> argv;
        for (const std::string& a : args) argv.push_back(a.c_str());
        exitCode = app::RunApplication(static_cast<int>(argv.size()), argv.data());
        log = ReadText(data / "state" / "formula-runner.log");
        report = Json::parse(ReadText(reportFile), nullptr, false);
    }

    /// The log's lines that hold every one of `pieces`.
    std::vector<std::string> LinesWith(std::initializer_list<std::string> pieces) const {
        return testsupport::LinesWith(log, pieces);
    }

    /// The bot reached the finish: the run was played, not merely started.
    void ExpectWon() const {
        ASSERT_TRUE(report.is_object()) << "no run report";
        EXPECT_EQ(report["outcome"], "win") << report.dump(1) << "\n" << log;
    }

    testsupport::TempFolder tmp{"fr-bad-content"};
    const fs::path content = tmp / "content";
    const fs::path data = tmp / "data";
    int exitCode = -1;
    std::string log;
    Json report;
};

TEST_F(BadContentTest, AnUnknownComponentTypeInALevelIsLeftOutAndTheRestOfTheLevelIsPlayed) {
    // Content for a newer build: a component this one does not know, on the road and on the character.
    const fs::path file = content / "Levels" / "Level01.json";
    Json level = Json::parse(ReadText(file));
    Json* character = nullptr;
    for (Json& child : level["children"])
        if (child.value("name", "") == "Character") character = &child;
    ASSERT_NE(character, nullptr) << "level 1 has a Character";
    level["components"].insert(level["components"].begin(), Json{{"type", "Hologram"}, {"fields", {{"glow", 1}}}});
    (*character)["components"].push_back(Json{{"type", "JetPack"}});
    WriteText(file, level.dump(1));

    Play(3600);
    EXPECT_EQ(exitCode, 0);
    for (const char* type : {"Hologram", "JetPack"}) {
        const auto lines = LinesWith({"[error]", file.string() + ": /", "unknown component type '" + std::string(type) + "'"});
        EXPECT_EQ(lines.size(), 1u) << type << " in:\n" << log;
    }
    EXPECT_TRUE(LinesWith({"could not be loaded"}).empty()) << log;
    ExpectWon();
}

TEST_F(BadContentTest, AMissingSoundClipIsLoggedEachTimeAndTheRunGoesOn) {
    // "win" is played when the result screen opens, so the run reaches the finish before asking for it.
    fs::remove(content / "Sounds" / "win.wav");
    Play(3600);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(LinesWith({"[error]", "Sounds/win not exist"}).size(), 1u) << log;
    // And once at start-up, before any play asks for it.
    EXPECT_EQ(LinesWith({"[error]", "Sounds/win: no clip for the sound key 'win'"}).size(), 1u) << log;
    ExpectWon();
}

/// Renames every transition trigger `from` to `to` in the JSON file.
void RenameTrigger(const fs::path& file, const std::string& from, const std::string& to) {
    Json json = Json::parse(ReadText(file));
    int renamed = 0;
    std::function<void(Json&)> visit = [&](Json& node) {
        if (node.is_object() && node.contains("trigger") && node["trigger"] == from) {
            node["trigger"] = to;
            ++renamed;
        }
        if (node.is_structured())
            for (Json& child : node) visit(child);
    };
    visit(json);
    ASSERT_GT(renamed, 0) << file << " has no transition on '" << from << "'";
    WriteText(file, json.dump(1));
}

struct TriggerFault {
    /// The content file whose state machine loses the trigger.
    const char* file;
    const char* trigger;
    /// The template the error names: the one that was loaded with the animator in it.
    const char* asset;
};

TEST_F(BadContentTest, AnAnimatorTriggerTheGameSetsThatTheContentLacksIsNamedAtLoad) {
    const TriggerFault faults[] = {
        {"Skins/Default.json", "kick", "Skins/Default"},
        {"Skins/Default.json", "fall", "Skins/Default"},
        {"Props/Boss.json", "knock", "Levels/Level01"},
    };
    for (const TriggerFault& fault : faults) {
        SCOPED_TRACE(std::string(fault.file) + " without '" + fault.trigger + "'");
        fs::remove_all(data);
        fs::copy_file(SHIPPED / fault.file, content / fault.file, fs::copy_options::overwrite_existing);
        // A typo in the content: the state machine no longer answers the name the game sets.
        RenameTrigger(content / fault.file, fault.trigger, std::string(fault.trigger) + "x");
        Play(3600);
        EXPECT_EQ(exitCode, 0);
        EXPECT_EQ(LinesWith({"[error]", std::string(fault.asset) + ": ",
                             "no transition on the trigger '" + std::string(fault.trigger) + "'"})
                      .size(),
                  1u)
            << log;
        // A missing animation is not a reason to stop the game.
        ExpectWon();
        fs::copy_file(SHIPPED / fault.file, content / fault.file, fs::copy_options::overwrite_existing);
    }
}

TEST_F(BadContentTest, TheShippedContentHasEveryTriggerAndSoundKeyTheGameUses) {
    Play(3600);
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(LinesWith({"no transition on the trigger"}).empty()) << log;
    EXPECT_TRUE(LinesWith({"no clip for the sound key"}).empty()) << log;
    ExpectWon();
}

struct SkinFault {
    const char* what;
    /// Done to the worn skin's template file.
    std::function<void(const fs::path&)> plant;
    /// What the log says about the file itself (empty: nothing, a missing file is no error).
    std::string fileError;
};

TEST_F(BadContentTest, AWornSkinWithoutAUsableTemplateIsReplacedByTheDefaultSkin) {
    const SkinFault faults[] = {
        {"missing", [](const fs::path& file) { fs::remove(file); }, ""},
        {"not JSON", [](const fs::path& file) { WriteText(file, R"({"name": "Robot", "components": [)"); }, "parse error"},
        {"unknown field", [](const fs::path& file) {
             WriteText(file, R"({"name": "Robot", "components": [{"type": "Player", "fields": {"skiny": 1}}]})");
         }, "/components/0/fields/skiny: unknown field 'skiny' of Player"},
    };
    for (const SkinFault& fault : faults) {
        SCOPED_TRACE(fault.what);
        fs::remove_all(data);
        fs::copy_file(SHIPPED / "Skins" / "Robot.json", content / "Skins" / "Robot.json",
                      fs::copy_options::overwrite_existing);
        fault.plant(content / "Skins" / "Robot.json");
        {
            // A player who owns and wears Robot, saved by an earlier session.
            engine::FilePrefsStore store(data);
            store.SetString(ShopManager::SAVE_NAME,
                            R"({"owned": ["Default", "Robot"], "newUnlocks": [], "rvLocks": [], "currentSkin": "Robot"})");
            ASSERT_TRUE(store.Save());
        }
        Play(3600);
        EXPECT_EQ(exitCode, 0);
        EXPECT_EQ(LinesWith({"[warning]", "no skin template 'Skins/Robot'", "wearing the default skin 'Default'"}).size(),
                  1u)
            << log;
        if (!fault.fileError.empty()) {
            EXPECT_EQ(LinesWith({"[error]", (content / "Skins" / "Robot.json").string() + ":", fault.fileError}).size(), 1u)
                << log;
        }
        EXPECT_TRUE(LinesWith({"the character has no body"}).empty()) << log;
        ExpectWon();
        // The choice is the player's: the save still wears Robot for when the content is mended.
        const Json saved = Json::parse(engine::FilePrefsStore(data).GetString(ShopManager::SAVE_NAME), nullptr, false);
        EXPECT_EQ(saved.value("currentSkin", ""), "Robot") << saved.dump();
    }
}

struct GameConstFault {
    const char* what;
    std::string text;
    /// What the error line says after the file's name.
    std::string error;
};

TEST_F(BadContentTest, ABrokenGameConstIsNamedInTheLogAndTheGameStillRuns) {
    const GameConstFault faults[] = {
        {"not JSON", R"({"type": "GameConst", "fields": {"playerLayer": 9,)", "parse error"},
        {"a field of the wrong type", R"({"type": "GameConst", "fields": {"playerLayer": "nine", "playertag": "Player"}})",
         "/fields/playerLayer: expected a whole number"},
    };
    const fs::path file = content / "GameConst.json";
    for (const GameConstFault& fault : faults) {
        SCOPED_TRACE(fault.what);
        fs::remove_all(data);
        WriteText(file, fault.text);
        // The asset is read at the first trigger contact. Without it nothing reacts to the player (no
        // gate, no finish): the bot runs on to the frame limit, and the run ends there as any other.
        Play(1500);
        EXPECT_EQ(exitCode, 0);
        EXPECT_EQ(LinesWith({"[error]", file.string() + ": ", fault.error}).size(), 1u) << log;
        ASSERT_TRUE(report.is_object()) << "no run report";
        EXPECT_EQ(report["frames"], 1500);
    }
}

}  // namespace
