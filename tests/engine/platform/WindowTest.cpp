// The window's event pump, fed with SDL events pushed by hand into an offscreen window: what a player's
// clicks, keys and focus changes become for the engine.

#include "engine/platform/Window.h"

#include <SDL2/SDL.h>  // to push events as the platform would send them
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/input/InputState.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"

using namespace engine;

namespace {

// The sides differ, so a swap of width and height, or a flip against the wrong one, shows up in
// the checks.
constexpr int WIDTH = 60;
constexpr int HEIGHT = 100;

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        WindowOptions options;
        options.width = WIDTH;
        options.height = HEIGHT;
        options.offscreen = true;
        options.onPauseChanged = [this](bool paused) { pauses.push_back(paused); };
        std::string error;
        window = Window::Open(options, error);
        // A fatal failure in SetUp skips the test body but not TearDown, which copes because
        // resetting an empty pointer does nothing.
        ASSERT_NE(window, nullptr) << "no offscreen GL 3.3 context: " << error;
        source = window->CreateInputSource();
    }
    void TearDown() override {
        // The source was made by the window, so it goes first. The quit request and the screen
        // size are process-wide and are cleared after both.
        source.reset();
        window.reset();
        Application::Reset();
        Screen::Reset();
    }

    // Positions are given as SDL reports them, from the top left. SDL copies the event into its
    // queue, so a local variable is enough.
    static void PushButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event event{};
        event.type = type;
        event.button.button = button;
        event.button.x = x;
        event.button.y = y;
        SDL_PushEvent(&event);
    }
    static void PushMotion(int x, int y) {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.x = x;
        event.motion.y = y;
        SDL_PushEvent(&event);
    }
    // The zeroed event leaves the repeat flag at 0, so each push looks like a fresh press and not
    // like auto-repeat.
    static void PushKey(Uint32 type, SDL_Keycode key) {
        SDL_Event event{};
        event.type = type;
        event.key.keysym.sym = key;
        SDL_PushEvent(&event);
    }
    static void PushWindowEvent(Uint8 what) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = what;
        SDL_PushEvent(&event);
    }

    /// Pumps the events and polls the source as the input system would, from the previous state.
    InputState Poll() {
        // Events must be pumped before the source is asked, or the state would lag one poll
        // behind. The new state inherits the pointer alone; its key bits start clear and have to
        // come from the source on each poll.
        window->PollEvents();
        InputState next;
        next.pointerDown = state.pointerDown;
        next.pointerPosition = state.pointerPosition;
        source->Poll(0, next);
        state = next;
        return state;
    }

    std::unique_ptr<Window> window;
    std::unique_ptr<InputSource> source;
    std::vector<bool> pauses;
    InputState state;
};

// Opening the window is enough to set Screen; no frame has to run first. With the default density
// of 420 and height of 1920, a window 100 high gets 420 * 100 / 1920 = 21.875.
TEST_F(WindowTest, OpensAtTheAskedSizeAndTellsTheScreen) {
    EXPECT_EQ(window->GetDrawableWidth(), WIDTH);
    EXPECT_EQ(window->GetDrawableHeight(), HEIGHT);
    EXPECT_EQ(Screen::Width(), WIDTH);
    EXPECT_EQ(Screen::Height(), HEIGHT);
    // No display, no density to ask for: the reference phone's, scaled to this height.
    EXPECT_FLOAT_EQ(Screen::Dpi(), Screen::DEFAULT_DPI * HEIGHT / Screen::DEFAULT_HEIGHT);
    EXPECT_TRUE(window->IsOffscreen());
    EXPECT_FALSE(window->IsFullscreen());
}

TEST_F(WindowTest, TheLeftButtonIsThePointerInPixelsFromTheBottomLeft) {
    PushMotion(5, 5);  // moving without holding changes nothing
    EXPECT_FALSE(Poll().pointerDown);

    PushButton(SDL_MOUSEBUTTONDOWN, 10, 20);
    InputState held = Poll();
    EXPECT_TRUE(held.pointerDown);
    // SDL's y of 20 from the top becomes 100 - 20 = 80 from the bottom.
    EXPECT_EQ(held.pointerPosition, (Vector2{10, HEIGHT - 20}));

    PushMotion(30, 90);
    EXPECT_EQ(Poll().pointerPosition, (Vector2{30, HEIGHT - 90}));

    // The right button's release is the part that matters: taken for the pointer, it would end the
    // hold of the left button.
    PushButton(SDL_MOUSEBUTTONDOWN, 40, 40, SDL_BUTTON_RIGHT);  // other buttons are not the pointer
    PushButton(SDL_MOUSEBUTTONUP, 40, 40, SDL_BUTTON_RIGHT);
    EXPECT_TRUE(Poll().pointerDown);
    PushButton(SDL_MOUSEBUTTONUP, 31, 91);
    EXPECT_FALSE(Poll().pointerDown);
}

TEST_F(WindowTest, AClickShorterThanAFrameStillShowsForOneFrame) {
    // Press and release arrive in the same pump, so the final button state alone would hide the
    // click. The press is reported in this poll, at y = 100 - 25 = 75, and the release in the
    // next.
    PushButton(SDL_MOUSEBUTTONDOWN, 15, 25);
    PushButton(SDL_MOUSEBUTTONUP, 15, 25);
    InputState tapped = Poll();
    EXPECT_TRUE(tapped.pointerDown);
    EXPECT_EQ(tapped.pointerPosition, (Vector2{15, HEIGHT - 25}));
    EXPECT_FALSE(Poll().pointerDown);
}

TEST_F(WindowTest, KeysArePressedOnceAndHeldUntilReleased) {
    PushKey(SDL_KEYDOWN, SDLK_SPACE);
    PushKey(SDL_KEYDOWN, SDLK_F3);
    InputState first = Poll();
    EXPECT_TRUE(first.keysPressed.test(static_cast<size_t>(Key::Space)));
    EXPECT_TRUE(first.keysPressed.test(static_cast<size_t>(Key::F3)));
    EXPECT_TRUE(first.keysHeld.test(static_cast<size_t>(Key::Space)));

    PushKey(SDL_KEYUP, SDLK_F3);
    // Space is still down but no longer counts as pressed: a press lasts for one poll, a hold
    // until the key-up event.
    InputState second = Poll();
    EXPECT_TRUE(second.keysPressed.none());
    EXPECT_TRUE(second.keysHeld.test(static_cast<size_t>(Key::Space)));
    EXPECT_FALSE(second.keysHeld.test(static_cast<size_t>(Key::F3)));

    // Pressed and let go between two frames: pressed in the next, held in none after it.
    PushKey(SDL_KEYDOWN, SDLK_a);
    PushKey(SDL_KEYUP, SDLK_a);
    EXPECT_TRUE(Poll().keysPressed.test(static_cast<size_t>(Key::A)));
    EXPECT_FALSE(Poll().keysHeld.test(static_cast<size_t>(Key::A)));
}

TEST_F(WindowTest, FocusAndMinimisingPauseOnceEachWayAndReleaseWhatWasHeld) {
    PushButton(SDL_MOUSEBUTTONDOWN, 10, 10);
    PushKey(SDL_KEYDOWN, SDLK_LEFT);
    // This poll makes the pointer and the arrow key held, so that there is something for the pause
    // to release.
    Poll();

    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);  // already paused: no second call
    // No button-up or key-up event was pushed: losing the focus releases them. Otherwise they
    // would stay held, as their release may go to another window.
    InputState away = Poll();
    EXPECT_TRUE(window->IsPaused());
    EXPECT_FALSE(away.pointerDown);
    EXPECT_FALSE(away.keysHeld.test(static_cast<size_t>(Key::LeftArrow)));

    // Lost focus and being minimised are separate reasons to pause, and both have to end before
    // the window resumes.
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);  // still minimised
    Poll();
    EXPECT_TRUE(window->IsPaused());
    PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    Poll();
    EXPECT_FALSE(window->IsPaused());
    // Four window events gave two calls, one for each actual change.
    EXPECT_EQ(pauses, (std::vector<bool>{true, false}));
}

TEST_F(WindowTest, ClosingTheWindowAsksTheApplicationToQuit) {
    EXPECT_FALSE(Application::IsQuitRequested());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // The window is pumped directly, as the input source plays no part. Closing only raises the
    // request; the window is still there for TearDown.
    window->PollEvents();
    EXPECT_TRUE(Application::IsQuitRequested());
}

}  // namespace
