/*
 * Checks how content is found by name and loaded: templates, data assets and whole scenes. Tests
 * write JSON files into the fixture's content folder, load them through Resources by name without
 * the extension, and then inspect both the result and the captured log lines. Failures differ in
 * loudness: a missing data asset is silent, while a rejected name, a malformed file or a missing
 * scene logs an error. Scene tests also verify that references are wired before hooks run and that
 * a failed build leaves no objects.
 */
#include <gtest/gtest.h>

#include <string>

#include "ContentFixture.h"
#include "engine/content/FieldCode.h"
#include "engine/content/Template.h"
#include "engine/log/Log.h"

using contenttest::AwakeProbe;
using contenttest::ContentTest;
using contenttest::Everything;
using contenttest::Marker;
using contenttest::Stats;
using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;
using engine::Resources;

namespace {

using ResourcesTest = ContentTest;

TEST_F(ResourcesTest, NamesThatCouldLeaveTheContentFolderAreRejectedAndNeverOpened) {
    // Every rejected name below would reach a readable template if it were opened.
    Write("Skins/Default.json", R"({"name": "Default"})");
    // Placed above the content root, and the link below leads to the same folder, so "Link/x"
    // would resolve to this file.
    std::ofstream(base / "x.json") << R"({"name": "outside"})";
    std::filesystem::create_directory_symlink(base.Path(), root / "Link");
    // The explicit length 15 is 13 characters of "Skins/Default", the NUL and the x. Without it
    // the string would end at the NUL and turn into the accepted name.
    const struct {
        std::string name;
        bool safe;
    } cases[] = {
        {"Skins/Default", true},
        {"../x", false},
        {"/etc/passwd", false},
        {"a\\b", false},
        {"", false},
        {"Skins/../../x", false},
        {"Skins/./Default", false},
        {"Skins//Default", false},
        {"Skins/", false},
        {std::string("Skins/Default\0x", 15), false},
        {"Skins/Default\n", false},
        {"C:/x", false},
        {"Link/x", false},  // lexically fine, but the link leads outside
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("name '" + c.name + "'");
        // A new capture for each name, so the counts below belong to this load alone.
        LogCapture capture;
        auto loaded = Resources::LoadTemplate(c.name);
        EXPECT_EQ(loaded != nullptr, c.safe);
        if (c.safe) {
            EXPECT_EQ(capture.CountLevel(LogLevel::Error), 0u);
            continue;
        }
        // Asserted before Exists and PathOf are called, so the count covers only LoadTemplate, and
        // front() below has an entry to read.
        ASSERT_EQ(capture.CountLevel(LogLevel::Error), 1u);
        EXPECT_TRUE(capture.Contains(LogLevel::Error, "rejected")) << capture.Entries().front().message;
        EXPECT_FALSE(Resources::Exists(c.name));
        EXPECT_TRUE(Resources::PathOf(c.name).empty());
    }
    EXPECT_TRUE(Resources::Exists("Skins/Default"));
    EXPECT_FALSE(Resources::Exists("Skins/Missing"));
}

TEST_F(ResourcesTest, DataAssetsLoadOnceAndReportOnlyMalformedFiles) {
    Write("Data/Boss.json", R"({"type": "Stats", "fields": {"hp": 5, "label": "boss"}})");
    Write("Data/BadKind.json", R"({"type": "Stats", "fields": {"hp": "five"}})");
    Write("Data/OtherType.json", R"({"type": "Marker", "fields": {}})");
    Write("Data/Broken.json", R"({"type": )");

    auto boss = Resources::LoadAsset<Stats>("Data/Boss");
    ASSERT_TRUE(boss);
    EXPECT_EQ(boss->hp, 5);
    EXPECT_EQ(boss->label, "boss");
    // The second load must return the very same asset, which shows it was kept and not read again.
    EXPECT_EQ(Resources::LoadAsset<Stats>("Data/Boss"), boss);

    {
        LogCapture capture;
        EXPECT_EQ(Resources::LoadAsset<Stats>("Data/Missing"), nullptr);
        EXPECT_TRUE(capture.Entries().empty()) << "a missing asset is the caller's call";
    }
    // Each line is the expected start of the message. The one for Broken stops after "not valid
    // JSON: " because the parser's own detail follows.
    const struct {
        const char* name;
        std::string line;
    } malformed[] = {
        {"Data/BadKind", FileLabel("Data/BadKind.json") + ": /fields/hp: expected a whole number (32-bit)"},
        {"Data/OtherType", FileLabel("Data/OtherType.json") + ": /type: expected \"Stats\", found \"Marker\""},
        {"Data/Broken", FileLabel("Data/Broken.json") + ": not valid JSON: "},
    };
    for (const auto& c : malformed) {
        SCOPED_TRACE(c.name);
        LogCapture capture;
        EXPECT_EQ(Resources::LoadAsset<Stats>(c.name), nullptr);
        ASSERT_EQ(capture.CountLevel(LogLevel::Error), 1u);
        // rfind with position 0 can only match at the start, so this is a prefix test.
        EXPECT_EQ(capture.Entries().front().message.rfind(c.line, 0), 0u) << capture.Entries().front().message;
    }
}

// Button refers to Logic, a root that comes later in the file, and Canvas refers back to an
// ancestor, so references can only be resolved once all roots exist. Paths begin at the scene's
// roots.
constexpr const char* kScene = R"({"objects": [
  {"name": "Canvas", "children": [
    {"name": "Button", "components": [{"type": "Everything", "fields": {
      "onClick": {"ref": "Logic", "method": "Hit"}, "panel": {"ref": "Canvas"}}}]}]},
  {"instance": "Props/Probe", "name": "Logic"}
]})";

TEST_F(ResourcesTest, SceneRootsAreBuiltWiredAndAttachedInFileOrder) {
    // An empty ref means the object that holds the component, so the probe looks at the Marker
    // beside it and should see its id of 4 when it wakes.
    Write("Props/Probe.json", R"({"components": [{"type": "Marker", "fields": {"id": 4}},
      {"type": "AwakeProbe", "fields": {"value": 1, "other": {"ref": ""}}}]})");
    Write("Scenes/Main.json", kScene);
    engine::Scene* scene = world.CreateScene("Main");
    ASSERT_TRUE(Resources::InstantiateScene("Main", world, *scene));
    ASSERT_EQ(scene->GetRootCount(), 2u);
    GameObject* canvas = scene->GetRoot(0);
    GameObject* logic = scene->GetRoot(1);
    EXPECT_EQ(canvas->GetName(), "Canvas");
    EXPECT_EQ(logic->GetName(), "Logic");
    EXPECT_TRUE(logic->IsActiveInHierarchy());
    EXPECT_EQ(logic->GetComponent<AwakeProbe>()->otherIdAtAwake, 4);

    auto* button = canvas->Find("Button")->GetComponent<Everything>();
    EXPECT_EQ(button->panel.Get(), canvas);
    EXPECT_EQ(button->onClick.target.Get(), logic->GetComponent<Marker>()) << "the first component with the method";
    // The listener names no component type, only the method Hit, and the argument 3 arrives there
    // as "Hit 3".
    EXPECT_TRUE(button->onClick.Invoke(3));
    EXPECT_EQ(logic->GetComponent<Marker>()->calls, (std::vector<std::string>{"Hit 3"}));
}

TEST_F(ResourcesTest, MissingOrInvalidSceneCreatesNothing) {
    // The first root is valid; the second's fault must not leave the first behind.
    Write("Scenes/Bad.json", R"({"objects": [{"name": "Fine"}, {"name": "Bad", "layer": 32}]})");
    engine::Scene* scene = world.CreateScene("S");
    // Taken after the scene is created, so whatever the scene itself adds is already in the
    // baseline.
    const uint32_t liveBefore = engine::Object::LiveCount();
    {
        LogCapture capture;
        EXPECT_FALSE(Resources::InstantiateScene("Nowhere", world, *scene));
        // Unlike a missing data asset, a missing scene is an error, and the line names the file
        // that was looked for.
        ASSERT_EQ(capture.CountLevel(LogLevel::Error), 1u);
        EXPECT_TRUE(capture.Contains(LogLevel::Error, FileLabel("Scenes/Nowhere.json")));
    }
    {
        LogCapture capture;
        EXPECT_FALSE(Resources::InstantiateScene("Bad", world, *scene));
        ASSERT_EQ(capture.CountLevel(LogLevel::Error), 1u);
        EXPECT_TRUE(capture.Contains(LogLevel::Error, FileLabel("Scenes/Bad.json") + ": /objects/1/layer"));
    }
    {
        LogCapture capture;
        EXPECT_FALSE(Resources::InstantiateScene("../Scenes/x", world, *scene));
        EXPECT_TRUE(capture.Contains(LogLevel::Error, "rejected"));
    }
    // Checked once after all three failures. The root count catches objects attached to the scene,
    // the live count those created and left unattached.
    EXPECT_EQ(scene->GetRootCount(), 0u);
    EXPECT_EQ(engine::Object::LiveCount(), liveBefore);
}

}  // namespace
