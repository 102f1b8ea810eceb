// The developer overlay: which components draw into it, its buttons under a pointer, F3, and (in a
// small offscreen window) that it draws over the frame and keeps the presses on its buttons from the game.

#include "engine/ui/DebugGui.h"

#include <SDL2/SDL.h>  // to push the clicks a player would make
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ManualInputSource.h"
#include "engine/log/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
#include "engine/ui/DebugGuiDrawer.h"

using namespace engine;

namespace {

constexpr double FRAME = 1.0 / 60.0;
constexpr int WIDTH = 200;
constexpr int HEIGHT = 120;

/// A label and one button; counts its passes and the button's clicks.
class ButtonPanel final : public Component, public DebugGuiDrawer {
public:
    // Covers x from 20 to 80 and y from 30 to 70, measured from the top left, so its centre is
    // (50, 50). The point (150, 100) that the tests press lies outside it.
    DebugRect button{20, 30, 60, 40};
    std::string text = "Go";
    bool shown = true;
    int passes = 0;
    int clicks = 0;

    void DrawDebugGui(DebugGui& gui) override {
        // Counted before the test of `shown`, so a test can tell a drawer that was asked and drew
        // nothing from one that was not asked.
        ++passes;
        if (!shown) return;
        gui.Label({0, 0, 100, 20}, text, 16, {1, 1, 0, 1});
        // The click is reported by the return value, so the count rises only during a pass. After
        // a release the tests must run a frame before they read it.
        if (gui.Button(button, text, 20)) ++clicks;
    }
};

Vector2 CentreOf(const DebugRect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

class DebugGuiTest : public ::testing::Test {
protected:
    void SetUp() override {
        Screen::SetSize(WIDTH, HEIGHT);
        auto source = std::make_unique<ManualInputSource>();
        // The input system takes ownership of the source below. This plain pointer is kept for
        // pressing keys and is good only while that system holds the source.
        keys = source.get();
        world.GetOrAddSubsystem<InputSystem>().SetSource(std::move(source));
        gui = &world.GetOrAddSubsystem<DebugGui>();
        // With no output the passes still run and their items are recorded, so these tests need
        // neither a window nor a GL context.
        gui->SetOutput(DebugGui::Output::None);
    }
    ButtonPanel* AddPanel(const char* name) { return GameObject::Create(name)->AddComponent<ButtonPanel>(); }
    void Frame() { world.Frame(FRAME); }

    World world;
    ManualInputSource* keys = nullptr;
    DebugGui* gui = nullptr;
};

TEST_F(DebugGuiTest, OnlyEnabledDrawersOnActiveObjectsDrawInOrderOfCreation) {
    ButtonPanel* first = AddPanel("First");
    ButtonPanel* disabled = AddPanel("Disabled");
    disabled->text = "Off";
    disabled->SetEnabled(false);
    ButtonPanel* hidden = AddPanel("Hidden");
    hidden->GetGameObject()->SetActive(false);
    ButtonPanel* last = AddPanel("Last");
    last->text = "Last";
    last->button = {100, 30, 60, 40};

    Frame();
    EXPECT_EQ(first->passes, 1);
    EXPECT_EQ(disabled->passes, 0);
    EXPECT_EQ(hidden->passes, 0);
    EXPECT_EQ(last->passes, 1);
    std::vector<std::string> texts;
    for (const DebugGui::DrawnItem& item : gui->GetLastDrawn()) texts.push_back(item.text);
    // Each panel records its label and then its button, which gives two texts per panel. The
    // missing "Off" shows that the disabled one added nothing, and index 1 below is therefore the
    // first panel's button.
    EXPECT_EQ(texts, (std::vector<std::string>{"Go", "Go", "Last", "Last"}));
    const DebugGui::DrawnItem& button = gui->GetLastDrawn()[1];
    EXPECT_EQ(button.kind, DebugGui::DrawnItem::Kind::Button);
    EXPECT_EQ(button.rect, (DebugRect{20, 30, 60, 40}));
    EXPECT_EQ(button.fontSize, 20);

    // A destroyed drawer is gone from the next pass; nothing else is disturbed.
    world.Destroy(first->GetGameObject());
    Frame();
    EXPECT_EQ(last->passes, 2);
    EXPECT_EQ(gui->GetLastDrawn().size(), 2u);
}

TEST_F(DebugGuiTest, APressOnAButtonIsTheGuisAndClicksItOnRelease) {
    ButtonPanel* panel = AddPanel("Panel");
    // Presses are tested against buttons that a pass has already drawn, so before the first frame
    // there is nothing to hit. The release that follows has no press to complete and must not
    // leave a click behind.
    EXPECT_FALSE(gui->PointerPressed(0, CentreOf(panel->button))) << "no button has been drawn yet";
    gui->PointerReleased(0, CentreOf(panel->button));
    Frame();
    Frame();
    EXPECT_EQ(panel->clicks, 0);

    EXPECT_TRUE(gui->PointerPressed(0, CentreOf(panel->button)));
    EXPECT_TRUE(gui->TakesPointerAt({20, 30})) << "the top-left corner is inside";
    // The rectangle includes its left and top edges but not its right one: x = 80 is 20 + 60, the
    // first column past the button.
    EXPECT_FALSE(gui->TakesPointerAt({80, 30})) << "the right edge is outside";
    Frame();
    EXPECT_EQ(panel->clicks, 0) << "a button clicks when it is let go";
    gui->PointerReleased(0, CentreOf(panel->button));
    Frame();
    EXPECT_EQ(panel->clicks, 1);
    // A second frame without new input shows that the click is used up by the pass that reported
    // it.
    Frame();
    EXPECT_EQ(panel->clicks, 1);

    // Down and up between two frames is still a click.
    gui->PointerPressed(0, CentreOf(panel->button));
    gui->PointerReleased(0, CentreOf(panel->button));
    Frame();
    Frame();
    EXPECT_EQ(panel->clicks, 2);

    // Pressed beside it, or let go away from it, or lost mid-press: no click.
    EXPECT_FALSE(gui->PointerPressed(0, {150, 100}));
    Frame();
    // The press began beside the button, so sliding onto it and letting go there must not count as
    // a click.
    gui->PointerMoved(CentreOf(panel->button));
    Frame();
    gui->PointerReleased(0, CentreOf(panel->button));
    Frame();
    gui->PointerPressed(0, CentreOf(panel->button));
    Frame();
    gui->PointerReleased(0, {150, 100});
    Frame();
    gui->PointerPressed(0, CentreOf(panel->button));
    Frame();
    // Loses the pointer while the button is held. The two frames after it would reveal a click
    // that was still pending.
    gui->PointerLost();
    Frame();
    Frame();
    EXPECT_EQ(panel->clicks, 2);
}

TEST_F(DebugGuiTest, F3ShowsAndHidesTheOverlayLine) {
    // Counts the overlay by its text, since the drawn list does not separate it from what
    // components draw. No panel is added in this test, so nothing else can match.
    auto overlayLines = [&] {
        int lines = 0;
        for (const DebugGui::DrawnItem& item : gui->GetLastDrawn())
            if (item.text.find("draw calls") != std::string::npos) ++lines;
        return lines;
    };
    Frame();
    EXPECT_FALSE(gui->IsOverlayVisible());
    EXPECT_EQ(overlayLines(), 0);

    keys->PressKey(DebugGui::TOGGLE_KEY);
    Frame();
    EXPECT_TRUE(gui->IsOverlayVisible());
    EXPECT_EQ(overlayLines(), 1);
    Frame();
    EXPECT_TRUE(gui->IsOverlayVisible()) << "a press toggles once, not every frame";

    keys->PressKey(DebugGui::TOGGLE_KEY);
    Frame();
    EXPECT_FALSE(gui->IsOverlayVisible());
    EXPECT_EQ(overlayLines(), 0);
}

TEST_F(DebugGuiTest, DrawingOutsideAPassIsRefusedWithAnError) {
    // Collects what is logged from here on, so the refusals can be counted: one error for the
    // label and one for the button.
    LogCapture log;
    gui->Label({0, 0, 10, 10}, "x", 10, {1, 1, 1, 1});
    EXPECT_FALSE(gui->Button({0, 0, 10, 10}, "x", 10));
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 2u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "draw from DrawDebugGui"));
    // The refused items must not be kept for later either. With no drawer in the world, the next
    // pass has to come out empty.
    Frame();
    EXPECT_TRUE(gui->GetLastDrawn().empty());
}

// --- In a window -----------------------------------------------------------------------------

class DebugGuiWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        WindowOptions options;
        options.width = WIDTH;
        options.height = HEIGHT;
        options.offscreen = true;
        std::string error;
        window = Window::Open(options, error);
        // A fatal failure here makes GoogleTest skip the test body, so the tests can use `window`
        // and `world` without checking them. `TearDown` still runs, and resetting empty pointers
        // does nothing.
        ASSERT_NE(window, nullptr) << "no offscreen GL 3.3 context: " << error;
        // Made after the window, because the renderer and the GUI added below need its GL context.
        world = std::make_unique<World>();
        world->GetOrAddSubsystem<InputSystem>().SetSource(window->CreateInputSource());
        renderer = &world->GetOrAddSubsystem<Renderer>();
        world->GetOrAddSubsystem<DebugGui>().AttachWindow(*window);
        panel = GameObject::Create("Panel")->AddComponent<ButtonPanel>();
    }
    // The GUI's GL objects go while the window's context exists.
    void TearDown() override {
        world.reset();
        window.reset();
    }

    /// A left-button event at GUI pixel p (the window is as large as its drawable offscreen).
    static void PushButton(Uint32 type, Vector2 p) {
        SDL_Event event{};
        event.type = type;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = static_cast<int>(p.x);
        event.button.y = static_cast<int>(p.y);
        // SDL copies the event into its queue, so the local may go out of scope. Nothing sees it
        // until `Frame` polls the window.
        SDL_PushEvent(&event);
    }
    void Frame() {
        // Polling comes first, so that an event pushed before the call reaches the GUI and the
        // game in this same frame.
        window->PollEvents();
        world->Frame(FRAME);
    }

    std::unique_ptr<Window> window;
    std::unique_ptr<World> world;
    Renderer* renderer = nullptr;
    ButtonPanel* panel = nullptr;
};

TEST_F(DebugGuiWindowTest, DrawsOverTheFrameAndKeepsPressesOnItsButtonsFromTheGame) {
    Frame();
    // No camera: the renderer clears the screen to black, and the button is drawn over it.
    const Texture2D picture = renderer->ReadScreenPixels();
    const Vector2 centre = CentreOf(panel->button);
    // Picture rows count from the bottom and GUI rows from the top, so y is flipped: the centre at
    // y = 50 is read from row 120 - 1 - 50 = 69.
    const Color32 onButton = picture.GetPixel(static_cast<int>(centre.x), HEIGHT - 1 - static_cast<int>(centre.y));
    const Color32 beside = picture.GetPixel(150, HEIGHT - 1 - 100);
    EXPECT_GT(onButton.r + onButton.g + onButton.b, 100) << "the button is drawn";
    EXPECT_EQ(beside.r + beside.g + beside.b, 0) << "nothing is drawn beside it";

    PushButton(SDL_MOUSEBUTTONDOWN, centre);
    Frame();
    EXPECT_FALSE(Input::GetMouseButton(0)) << "a press on a debug button is not the game's";
    PushButton(SDL_MOUSEBUTTONUP, centre);
    Frame();
    // The release belongs to the press that the GUI took, so it is kept from the game as well;
    // otherwise the game would see a button go up that never went down.
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(panel->clicks, 1);

    PushButton(SDL_MOUSEBUTTONDOWN, {150, 100});
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0)) << "a press beside the buttons is the game's";
    // The game's mouse position has its origin at the bottom, so the event at y = 100 from the top
    // is reported as 120 - 100 = 20.
    EXPECT_EQ(Input::MousePosition(), (Vector3{150, HEIGHT - 100, 0}));
    PushButton(SDL_MOUSEBUTTONUP, {150, 100});
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(panel->clicks, 1);
}

TEST_F(DebugGuiWindowTest, StartsInTheFrameThatFirstDrawsAndDrawsThatFrameWithEachDrawerAskedOnce) {
    // `SetUp` has already added the GUI, so this returns that one, with the window attached.
    const DebugGui& gui = world->GetOrAddSubsystem<DebugGui>();
    panel->shown = false;
    Frame();
    Frame();
    EXPECT_FALSE(gui.IsStarted()) << "nothing drawn yet: no font, texture or shaders";
    // The drawer was asked in both frames although the GUI had not started, so start-up waits for
    // something to be drawn and not for the first pass.
    EXPECT_EQ(panel->passes, 2);

    panel->shown = true;
    Frame();
    EXPECT_TRUE(gui.IsStarted());
    EXPECT_EQ(panel->passes, 3) << "the frame that starts the GUI asks each drawer once";
    ASSERT_EQ(gui.GetLastDrawn().size(), 2u);
    const Vector2 centre = CentreOf(panel->button);
    const Color32 onButton = renderer->ReadScreenPixels().GetPixel(static_cast<int>(centre.x),
                                                                   HEIGHT - 1 - static_cast<int>(centre.y));
    EXPECT_GT(onButton.r + onButton.g + onButton.b, 100) << "what it recorded is drawn in that same frame";

    // Clicks once more after the late start, to show that a button from a GUI started this way
    // takes the pointer like any other.
    PushButton(SDL_MOUSEBUTTONDOWN, centre);
    Frame();
    PushButton(SDL_MOUSEBUTTONUP, centre);
    Frame();
    EXPECT_EQ(panel->clicks, 1);
}

TEST(DebugGuiWindowOrderTest, AWindowClosedFirstLeavesAGuiThatDrawsNothing) {
    WindowOptions options;
    options.width = WIDTH;
    options.height = HEIGHT;
    options.offscreen = true;
    std::string error;
    // No fixture is used, because the fixture takes the world down before the window and this test
    // needs the opposite order.
    std::unique_ptr<Window> window = Window::Open(options, error);
    ASSERT_NE(window, nullptr) << "no offscreen GL 3.3 context: " << error;
    World world;
    DebugGui& gui = world.GetOrAddSubsystem<DebugGui>();
    gui.AttachWindow(*window);
    GameObject::Create("Panel")->AddComponent<ButtonPanel>();
    // The panel draws in this frame, which starts the GUI. Without it there would be no GL objects
    // to let go of when the window closes.
    world.Frame(FRAME);
    ASSERT_TRUE(gui.IsUsable());

    // The GUI lets go of GL while the window's context still exists, and draws nothing after.
    window.reset();
    // The world and its panel go on without a window, so this frame must get through its pass
    // without touching GL.
    world.Frame(FRAME);
    EXPECT_FALSE(gui.IsUsable());
}

}  // namespace
