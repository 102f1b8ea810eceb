#pragma once
// The desktop window with its OpenGL 3.3 core context (SDL2), or the same context with no display
// (SDL's offscreen video driver over Mesa's EGL), and its event pump. While it is open it keeps
// Screen's size and density in line with the drawable, and it is where the engine's pointer and keys
// come from in a live run (CreateInputSource).
//
// One window at a time, on the main thread. SDL and GL stay behind this header: the game includes it
// without seeing either.

#include <functional>
#include <memory>
#include <string>

#include "engine/input/InputSource.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"

namespace engine {

/// What sits over the game in the window and sees the mouse first (the debug GUI, which lives in a
/// layer above this one). Positions are in the overlay's pixels, from the top-left.
class WindowOverlay {
public:
    virtual ~WindowOverlay() = default;
    virtual void PointerMoved(Vector2 position) = 0;
    /// A mouse button (0 left, 1 right, 2 middle) went down; true when the press is the overlay's
    /// alone (the game does not see it, nor its release).
    virtual bool PointerPressed(int button, Vector2 position) = 0;
    virtual void PointerReleased(int button, Vector2 position) = 0;
    /// The pointer went away mid-press (the window lost focus).
    virtual void PointerLost() = 0;
    /// The window is closing: its GL context goes with it, and the overlay is detached.
    virtual void OnWindowClosed() = 0;
};

struct WindowOptions {
    static constexpr int DEFAULT_WIDTH = 540;
    static constexpr int DEFAULT_HEIGHT = 960;

    std::string title = "Formula Runner";
    /// Size when windowed, in the desktop's units (the drawable has more pixels on a high-density
    /// screen); offscreen, the drawable's size in pixels. Values ≤ 0 take the defaults.
    int width = DEFAULT_WIDTH;
    int height = DEFAULT_HEIGHT;
    /// Start in desktop fullscreen; F11 switches either way while the window is open.
    bool fullscreen = false;
    /// No display: SDL's offscreen driver, nothing shown, no events from a user.
    bool offscreen = false;
    /// Swaps wait for the display's refresh (ignored offscreen).
    bool vsync = true;
    /// The widest the game's picture gets, as width / height: a wider window (or page) shows it as a
    /// centred column of this shape, the full height, with sideColor beside it. Screen and the pointer
    /// then count the column's pixels alone. 0 or less: the picture fills the window.
    float columnAspect = 0;
    /// What fills the window beside the column.
    Color sideColor{0x14 / 255.0f, 0x18 / 255.0f, 0x21 / 255.0f};
    /// Runs with the new state whenever the window loses focus or is minimised (true) and when it
    /// comes back (false), never twice in a row with the same state.
    std::function<void(bool paused)> onPauseChanged;
};

class Window {
public:
    /// Opens the window and makes its GL context current; nullptr, with `error` set to one line saying
    /// what failed (no display, no GL 3.3 core context, ...), when it cannot.
    static std::unique_ptr<Window> Open(WindowOptions options, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Whether a window could be shown at all: a display is named (DISPLAY or WAYLAND_DISPLAY). Without
    /// one only an offscreen window opens.
    static bool HasDisplay();

    /// Handles every event waiting: closing asks the application to quit (Application::Quit), focus and
    /// minimising change the pause state, resizes update Screen, F11 toggles fullscreen, and the pointer
    /// and keys go to the input source. With an overlay attached (AttachOverlay) the mouse goes to it as
    /// well, and a press it takes (one on its buttons) goes to it alone, with its release.
    void PollEvents();
    /// The page was hidden or is going away (the browser's page calls it on visibilitychange and
    /// pagehide): pauses at once, as minimising does. No frame runs after either, so SDL's own event
    /// for it would wait in the queue until the page came back. Showing the page again resumes.
    void PageHidden();
    /// Shows the frame drawn since the last swap (offscreen: finishes it). The frame is drawn at the
    /// drawable's bottom-left corner at the picture's size; a column is moved to the middle here.
    void SwapBuffers();

    bool IsOffscreen() const { return options_.offscreen; }
    bool IsFullscreen() const { return fullscreen_; }
    void SetFullscreen(bool fullscreen);
    /// Whether the window is unfocused or minimised (the application is paused).
    bool IsPaused() const { return paused_; }
    /// The game's picture in pixels (what Screen reports too): the whole drawable, or its column.
    int GetDrawableWidth() const { return drawableWidth_; }
    int GetDrawableHeight() const { return drawableHeight_; }
    /// Where the picture shows, in the window's drawable pixels from its bottom-left (x is the width
    /// of the side to the column's left; 0 when the picture fills the window).
    int GetColumnLeft() const { return columnLeft_; }
    /// The whole drawable's width in pixels, sides included.
    int GetWindowPixelWidth() const { return windowPixelWidth_; }

    /// A source of the live pointer (left mouse button or first finger, in drawable pixels from the
    /// bottom-left) and keys, fed by PollEvents; give it to the InputSystem. It must not outlive the
    /// window. Presses shorter than a frame still show for one frame.
    std::unique_ptr<InputSource> CreateInputSource();

    /// Puts the overlay over the game (nullptr: none); it must detach itself before it is destroyed.
    void AttachOverlay(WindowOverlay* overlay) { overlay_ = overlay; }

private:
    struct Impl;
    class LiveInputSource;

    Window(WindowOptions options);
    /// In the browser: sizes the canvas to the page's portrait column; true when its size changed.
    bool FitCanvas();
    void RefreshDrawableSize();
    /// Moves the picture drawn at the bottom-left corner into the centred column and fills the sides.
    void ShowColumn();
    void SetPaused(bool paused);

    std::unique_ptr<Impl> impl_;
    WindowOptions options_;
    bool fullscreen_ = false;
    bool paused_ = false;
    bool minimised_ = false;
    bool focused_ = true;
    int drawableWidth_ = 0;
    int drawableHeight_ = 0;
    int columnLeft_ = 0;
    int windowPixelWidth_ = 0;
    WindowOverlay* overlay_ = nullptr;
    /// The left button's current press went to the debug GUI: its release is the GUI's too.
    bool guiHasPointer_ = false;
};

}  // namespace engine
