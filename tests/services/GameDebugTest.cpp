// The frame-time readout and the level buttons of GameDebug, drawn into a debug GUI that draws nowhere,
// and its screenshot sequence in a small offscreen window.

#include "services/GameDebug.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ManualInputSource.h"
#include "engine/log/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Png.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "engine/ui/DebugGui.h"
#include "playerdata/Profile.h"
#include "support/GameWorld.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;
using engine::DebugGui;
using engine::DebugRect;
using engine::LogCapture;
using engine::LogLevel;
using Kind = engine::DebugGui::DrawnItem::Kind;

namespace {

// At this step a settled readout shows 16.7 ms, and half a second is 30 frames.
constexpr double FRAME = 1.0 / 60.0;
constexpr int WIDTH = 540;
constexpr int HEIGHT = 960;

/// A world with a GUI that draws nowhere, the profile in memory, and a content folder whose gameplay
/// scene is empty, so a reload can be seen in the loaded scenes.
class GameDebugTest : public ::testing::Test {
protected:
    // The world has to exist first, because the subsystems are added to it and the new object
    // lands in it. Input comes from a manual source, so the tests decide each press themselves.
    void SetUp() override {
        // Held by pointer: a test with a window of its own ends the world before the window.
        world = std::make_unique<test::GameWorld>(content.Path());
        fs::create_directories(content / "Scenes");
        std::ofstream(content / "Scenes" / "Gameplay.json") << R"({"objects": []})";
        engine::Screen::SetSize(WIDTH, HEIGHT);
        world->GetOrAddSubsystem<engine::InputSystem>().SetSource(std::make_unique<engine::ManualInputSource>());
        gui = &world->GetOrAddSubsystem<DebugGui>();
        // With no output the GUI still records what it would have drawn, and GetLastDrawn hands
        // that record to the tests.
        gui->SetOutput(DebugGui::Output::None);
        debug = engine::GameObject::Create("GameDebug")->AddComponent<GameDebug>();
    }
    void RunFrames(int frames) {
        for (int i = 0; i < frames; ++i) world->Frame(FRAME);
    }
    static std::vector<std::string> LoadedSceneNames() {
        std::vector<std::string> names;
        for (engine::Scene* scene : engine::SceneManager::GetLoadedScenes()) names.push_back(scene->GetName());
        return names;
    }
    /// A full click (press, a frame, release, a frame) at the centre of a GUI rectangle.
    void Click(const DebugRect& r) {
        // For the Next button at {390, 890, 150, 70} this is (465, 925).
        const engine::Vector2 centre{r.x + r.width / 2, r.y + r.height / 2};
        // The press must land on something drawn in an earlier frame, so a caller runs at least
        // one frame before it clicks.
        EXPECT_TRUE(gui->PointerPressed(0, centre)) << "no button there";
        RunFrames(1);
        gui->PointerReleased(0, centre);
        RunFrames(1);
    }

    // Members are destroyed in reverse order, so the folder outlives the world that reads from it.
    testsupport::TempFolder content{"formula-runner-gamedebug"};
    std::unique_ptr<test::GameWorld> world;
    // Both raw pointers refer to things the world owns, and they dangle once it is reset.
    DebugGui* gui = nullptr;
    GameDebug* debug = nullptr;
};

// Every frame closes a tenth of the gap to the true time, so after n frames the value is (1 -
// 0.9^n) of it: 0.1, then 0.19, about 0.90 after 22 frames, and within 0.0003 percent after 122.
TEST_F(GameDebugTest, TheSmoothedFrameTimeStartsAtATenthOfTheTrueOneAndConverges) {
    // Unscaled time: a paused game (time scale 0) still shows how long its frames take.
    engine::Time::SetTimeScale(0);
    RunFrames(1);
    EXPECT_NEAR(debug->deltaTime, 0.1 * FRAME, 1e-7);
    EXPECT_EQ(GameDebug::Readout(debug->deltaTime), "1.7 ms (600 fps)");
    RunFrames(1);
    EXPECT_NEAR(debug->deltaTime, 0.19 * FRAME, 1e-7);
    RunFrames(20);
    EXPECT_LT(debug->deltaTime, 0.95 * FRAME) << "still converging after 22 frames";
    RunFrames(100);
    EXPECT_NEAR(debug->deltaTime, FRAME, 1e-4 * FRAME);
    EXPECT_EQ(GameDebug::Readout(debug->deltaTime), "16.7 ms (60 fps)");
}

TEST_F(GameDebugTest, ReadoutAndScreenshotNamesFollowTheirPatterns) {
    EXPECT_EQ(GameDebug::Readout(0), "0.0 ms (0 fps)") << "no division by a zero frame time";
    EXPECT_EQ(GameDebug::Readout(0.25f), "250.0 ms (4 fps)");
    EXPECT_EQ(GameDebug::Readout(0.0333f), "33.3 ms (30 fps)");

    // The number is padded with zeros to three digits but not cut, so 1234 keeps all four. The
    // minus sign stands outside the padding: -7 gives -007, where a plain %03d would give -07.
    const std::vector<std::pair<int, std::string>> names = {
        {7, "Screenshots/level_007.png"},  {12, "Screenshots/level_012.png"}, {1234, "Screenshots/level_1234.png"},
        {1, "Screenshots/level_001.png"},  {0, "Screenshots/level_000.png"},  {-7, "Screenshots/level_-007.png"},
    };
    for (const auto& [level, name] : names) EXPECT_EQ(GameDebug::ScreenshotFileName(level), name) << level;
}

TEST_F(GameDebugTest, DrawsTheReadoutAndButtonsWhileDebugIsOnOrTheOverlayIsShown) {
    // The drawn list is filled by a frame, so each change of a flag below is followed by one
    // before the list is read.
    RunFrames(1);
    EXPECT_TRUE(gui->GetLastDrawn().empty()) << "debug off, overlay hidden: nothing";

    debug->debug = true;
    RunFrames(1);
    auto drawn = gui->GetLastDrawn();
    ASSERT_EQ(drawn.size(), 3u);
    // Integer division cuts 19.2 down to 19, and the same number serves as the strip's height and
    // its font size.
    const int strip = 2 * HEIGHT / 100;  // 19 pixels
    EXPECT_EQ(drawn[0].kind, Kind::Label);
    EXPECT_EQ(drawn[0].rect, (DebugRect{0, 0, WIDTH, static_cast<float>(strip)}));
    EXPECT_EQ(drawn[0].fontSize, strip);
    EXPECT_EQ(drawn[0].text, GameDebug::Readout(debug->deltaTime));
    EXPECT_EQ(drawn[0].color, GameDebug::READOUT_COLOR);
    EXPECT_EQ(drawn[1].kind, Kind::Button);
    EXPECT_EQ(drawn[1].text, "Next");
    EXPECT_EQ(drawn[1].rect, (DebugRect{WIDTH - 150, HEIGHT - 70, 150, 70}));
    EXPECT_EQ(drawn[1].fontSize, 50);
    EXPECT_EQ(drawn[2].text, "Prev");
    EXPECT_EQ(drawn[2].rect, (DebugRect{0, HEIGHT - 70, 150, 70}));
    EXPECT_EQ(drawn[2].fontSize, 50);

    debug->debug = false;
    gui->SetOverlayVisible(true);
    RunFrames(1);
    drawn = gui->GetLastDrawn();
    ASSERT_EQ(drawn.size(), 4u) << "the readout, the buttons and the overlay's own line";
    EXPECT_EQ(drawn[1].text, "Next");
}

TEST_F(GameDebugTest, NextAndPrevStepTheSavedLevelAndReloadTheGameplayScreen) {
    Profile::Instance()->Level(3);
    // Without this there would be no button rectangle for the click to find.
    debug->debug = true;
    RunFrames(1);

    Click(gui->GetLastDrawn()[1].rect);  // Next, pressed through the GUI
    EXPECT_EQ(Profile::Instance()->Level(), 4);
    RunFrames(2);
    EXPECT_EQ(LoadedSceneNames(), std::vector<std::string>{"Gameplay"});
    const std::string saved = engine::Prefs::GetString(Profile::SAVE_NAME);
    EXPECT_NE(saved.find("\"level\":4"), std::string::npos) << "the profile was saved: " << saved;

    // Gameplay is now the one loaded scene, so the test goes on with a new component instead of
    // the one made before the load.
    GameDebug* again = engine::GameObject::Create("GameDebug")->AddComponent<GameDebug>();
    again->PrevLevel();
    EXPECT_EQ(Profile::Instance()->Level(), 3);
}

TEST_F(GameDebugTest, PrevNeverGoesBelowLevelOne) {
    Profile::Instance()->Level(1);
    LogCapture log;
    debug->PrevLevel();
    EXPECT_EQ(Profile::Instance()->Level(), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "staying at level 1"));
    // This is as long as the stepping test waits after its click, so a reload would have shown up
    // by now.
    RunFrames(2);
    for (const std::string& name : LoadedSceneNames()) EXPECT_NE(name, "Gameplay") << "nothing changed, nothing reloaded";
}

// The upper end mirrors the lower one: the step is refused with a single warning, and the number
// does not wrap.
TEST_F(GameDebugTest, NextAtTheLargestLevelNumberStaysThere) {
    Profile::Instance()->Level(Profile::MAX_LEVEL);
    LogCapture log;
    debug->NextLevel();
    EXPECT_EQ(Profile::Instance()->Level(), Profile::MAX_LEVEL);
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1u);
}

TEST_F(GameDebugTest, TheScreenshotSequenceSavesThePictureThenMovesOnToTheNextLevel) {
    engine::WindowOptions options;
    options.width = 48;
    options.height = 64;
    options.offscreen = true;
    std::string error;
    std::unique_ptr<engine::Window> window = engine::Window::Open(options, error);
    ASSERT_NE(window, nullptr) << "no offscreen GL 3.3 context: " << error;
    // Added only once the window is open, because the renderer's GL objects need a context to live
    // in.
    world->GetOrAddSubsystem<engine::Renderer>();
    const fs::path data = content / "data";
    engine::Application::SetPersistentDataPath(data);
    Profile::Instance()->Level(7);

    RunFrames(1);
    debug->StartSequence(debug->IEAutoScreenshot());
    // 25 frames are 0.42 s, short of the half-second wait; the ten frames further down bring it to
    // 0.58 s.
    RunFrames(25);
    EXPECT_EQ(Profile::Instance()->Level(), 7) << "half a second has not passed yet";
    EXPECT_FALSE(fs::exists(data / "Screenshots"));
    RunFrames(10);
    EXPECT_EQ(Profile::Instance()->Level(), 8);
    std::string why;
    // The picture carries the number of the level it was taken in, 7, though the saved level is
    // already 8.
    auto picture = engine::Png::Read(data / "Screenshots" / "level_007.png", &why);
    ASSERT_TRUE(picture) << why;
    EXPECT_EQ(picture->Width(), 48);
    RunFrames(2);
    EXPECT_EQ(LoadedSceneNames(), std::vector<std::string>{"Gameplay"});

    // Left alone, the local window would go at the end of this body, before the fixture's members
    // and so before the world.
    world.reset();  // the renderer's GL objects go while the window's context exists
    window.reset();
}

}  // namespace
