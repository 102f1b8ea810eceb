// The whole content folder, as other work adds levels, skins and sounds: whatever is there must load
// cleanly, and what the game names must have its files.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/FieldCode.h"
#include "engine/content/Json.h"
#include "engine/content/ReadContext.h"
#include "engine/content/Resources.h"
#include "engine/content/Template.h"
#include "engine/content/Type.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/platform/AdsSettings.h"
#include "engine/platform/AnalyticsSettings.h"
#include "engine/platform/ApplicationSettings.h"
#include "level/FinishLine.h"
#include "player/AnimatorNames.h"
#include "player/Player.h"
#include "player/PlayerController.h"
#include "services/SoundKeys.h"
#include "services/SoundManager.h"
#include "support/AppWorld.h"

namespace fs = std::filesystem;
using engine::LogLevel;

namespace {

const fs::path CONTENT = FR_DEFAULT_CONTENT_DIR;

/// Resource name of a content file: its path below the content folder, without extension.
std::string NameOf(const fs::path& file) {
    return fs::relative(file, CONTENT).replace_extension().generic_string();
}

nlohmann::json Read(const fs::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in, nullptr, false);
}

/// Every line logged at error level, one per line, for a failure message.
std::string Errors(const engine::LogCapture& log) {
    std::string text;
    for (const engine::LogEntry& entry : log.Entries())
        if (entry.level == LogLevel::Error) text += "  " + entry.message + "\n";
    return text;
}

class ContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The engine's own settings records register on first use.
        engine::TypeRegistry::Get<engine::AdsSettings>();
        engine::TypeRegistry::Get<engine::AnalyticsSettings>();
        engine::TypeRegistry::Get<engine::ApplicationSettings>();
    }

    /// The JSON files of the content folder, sorted; scenes are those below Scenes/.
    static std::vector<fs::path> JsonFiles() {
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(CONTENT))
            if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        return files;
    }

    // The shipped scenes include the executable's skin capture, a type of the application's own.
    test::AppWorld world{CONTENT};
};

TEST_F(ContentTest, EveryTemplateSceneAndDataAssetLoadsWithoutAnError) {
    int templates = 0, scenes = 0, assets = 0;
    for (const fs::path& file : JsonFiles()) {
        const std::string name = NameOf(file);
        const nlohmann::json json = Read(file);
        ASSERT_FALSE(json.is_discarded()) << name << ".json is not JSON";
        engine::LogCapture log;
        if (name.starts_with("Scenes/")) {
            // A scene's objects run their hooks as they are attached: in a world of its own.
            test::AppWorld sceneWorld(CONTENT);
            engine::Scene* scene = sceneWorld.CreateScene(name.substr(7));
            EXPECT_TRUE(engine::Resources::InstantiateScene(name.substr(7), sceneWorld, *scene)) << name;
            ++scenes;
        } else if (json.is_object() && json.contains("type") && json.contains("fields")) {
            // A data asset names its record type; loading it through the registry checks every field.
            const engine::Type* type = engine::TypeRegistry::Find(json["type"].get<std::string>());
            EXPECT_TRUE(type && !type->IsComponent()) << name << ": no record type " << json["type"];
            if (type && !type->IsComponent()) {
                // Read strictly, as content is: a misspelt or unknown field fails.
                std::shared_ptr<void> record = type->CreateRecord();
                engine::JsonValue fields;
                std::string error;
                ASSERT_TRUE(engine::Json::ParseObject(json["fields"].dump(), fields, &error)) << name << ": " << error;
                engine::ReadContext context(true);
                EXPECT_TRUE(type->ReadFields(record.get(), fields, context)) << name << ": " << context.Error();
            }
            ++assets;
        } else if (json.is_object() && (json.contains("components") || json.contains("children") || json.contains("name"))) {
            EXPECT_NE(engine::Resources::LoadTemplate(name), nullptr) << name;
            ++templates;
        }  // else plain data (the remote configuration's defaults): being JSON is all it needs
        EXPECT_EQ(log.CountLevel(LogLevel::Error), 0u) << name << " logged:\n" << Errors(log);
    }
    EXPECT_GT(templates, 0);
    EXPECT_GT(scenes, 0);
    EXPECT_GT(assets, 0);
}

TEST_F(ContentTest, EverySkinOfTheShopHasATemplateAndAPreview) {
    const nlohmann::json shop = Read(CONTENT / "ShopData.json");
    ASSERT_TRUE(shop.is_object() && shop["fields"]["skinList"].is_array()) << "ShopData.json lists skinList";
    ASSERT_FALSE(shop["fields"]["skinList"].empty());
    for (const nlohmann::json& id : shop["fields"]["skinList"]) {
        ASSERT_TRUE(id.is_string()) << id;
        const std::string skin = id.get<std::string>();
        EXPECT_TRUE(fs::is_regular_file(CONTENT / "Skins" / (skin + ".json"))) << "no template Skins/" << skin << ".json";
        EXPECT_TRUE(fs::is_regular_file(CONTENT / "Skins" / "Preview" / (skin + ".png")))
            << "no preview Skins/Preview/" << skin << ".png (formula-runner --offscreen --capture-skins content)";
    }
}

TEST_F(ContentTest, EverySkinAndEveryLevelsBossAnswerTheTriggersTheGameSets) {
    struct Case {
        const char* folder;
        std::function<void(engine::GameObject&, const std::string&)> check;
    };
    int checked = 0;
    const Case cases[] = {
        {"Skins", [&](engine::GameObject& root, const std::string& name) {
             for (const Player* body : root.GetComponentsInChildren<Player>(true)) {
                 EXPECT_NE(body->animator.Get(), nullptr) << name;
                 EXPECT_TRUE(AnimatorNames::CheckTriggers(body->animator.Get(), AnimatorNames::RUNNER_TRIGGERS, name));
                 ++checked;
             }
         }},
        {"Levels", [&](engine::GameObject& root, const std::string& name) {
             for (const FinishLine* finish : root.GetComponentsInChildren<FinishLine>(true)) {
                 EXPECT_NE(finish->boss.Get(), nullptr) << name;
                 EXPECT_TRUE(AnimatorNames::CheckTriggers(finish->boss.Get(), AnimatorNames::BOSS_TRIGGERS, name));
                 ++checked;
             }
         }},
    };
    for (const Case& c : cases) {
        const int before = checked;
        for (const fs::path& file : JsonFiles()) {
            // The folder's own templates, not what lies below it (pictures, previews).
            if (file.parent_path() != CONTENT / c.folder) continue;
            const std::string name = NameOf(file);
            std::shared_ptr<const engine::Template> loaded = engine::Resources::LoadTemplate(name);
            ASSERT_NE(loaded, nullptr) << name;
            engine::World world;
            engine::LogCapture log;
            c.check(*loaded->Instantiate(), name);
            EXPECT_EQ(log.CountLevel(LogLevel::Error), 0u) << name << " logged:\n" << Errors(log);
        }
        EXPECT_GT(checked, before) << "nothing to check in " << c.folder;
    }
    FinishLine::Finished = false;
    PlayerController::CanSwipe = true;
}

TEST_F(ContentTest, EverySoundTheGamePlaysHasAClip) {
    // ... and is loaded at start-up, so its first play mid-run reads no file.
    const SoundManager* sound = SoundManager::Instance();
    ASSERT_NE(sound, nullptr);
    engine::LogCapture log;
    EXPECT_TRUE(sound->CheckKeys()) << Errors(log);
    for (const std::string key : SoundKeys::ALL) {
        EXPECT_TRUE(fs::is_regular_file(CONTENT / "Sounds" / (key + ".wav"))) << "no clip Sounds/" << key << ".wav";
        EXPECT_NE(std::find(sound->preload.begin(), sound->preload.end(), key), sound->preload.end())
            << key << " is missing from SoundManager::preload";
    }
}

}  // namespace

TEST_F(ContentTest, GatePanelsKeepTheirColourOverEveryRoad) {
    // A see-through panel takes on the road behind it: on the brown road a faint blue looked grey. The
    // panels are unlit and mostly opaque, and each is plainly blue or plainly red.
    for (const char* name : {"TallGateBlue", "TallGateRed", "WeightGateBlue", "WeightGateRed"}) {
        SCOPED_TRACE(name);
        std::ifstream in(fs::path(CONTENT) / "Props" / (std::string(name) + ".json"));
        const nlohmann::json prop = nlohmann::json::parse(in, nullptr, false);
        ASSERT_FALSE(prop.is_discarded());
        int blue = 0, red = 0;
        std::vector<const nlohmann::json*> open{&prop};
        while (!open.empty()) {
            const nlohmann::json& node = *open.back();
            open.pop_back();
            for (const auto& child : node) if (child.is_structured()) open.push_back(&child);
            if (!node.is_object() || !node.value("transparent", false) || !node.contains("color")) continue;
            const std::vector<float> c = node["color"].get<std::vector<float>>();
            ASSERT_EQ(c.size(), 4u) << node.dump();
            EXPECT_GE(c[3], 0.6f) << "opaque enough to hide the road: " << node.dump();
            EXPECT_TRUE(node.value("unlit", false)) << "not darkened by the light: " << node.dump();
            const bool isBlue = c[2] > c[0];
            EXPECT_GE(isBlue ? c[2] - c[0] : c[0] - c[2], 0.6f) << "plainly blue or red: " << node.dump();
            (isBlue ? blue : red) += 1;
        }
        EXPECT_EQ(blue, 1) << "one blue panel and one red per gate";
        EXPECT_EQ(red, 1);
    }
}
