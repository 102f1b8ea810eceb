#pragma once
// The developer overlay: an immediate-mode GUI (Dear ImGui) drawn over the frame in the render phase,
// after the 3D scene. Every frame it runs one GUI pass in which each DebugGuiDrawer draws what it
// wants with Label and Button; F3 shows or hides the overlay's own part (a line of engine counters),
// and drawers may show more while it is visible (IsOverlayVisible).
//
// Only runs with a window draw it: the application adds it to the world next to the renderer and
// attaches it to the window, whose event pump feeds it the pointer. A pointer press that lands on one
// of its buttons belongs to the GUI alone: the game never sees it (the character would start running).
// Tests may run the passes without GL (Output::None): the GUI still works, it draws nowhere.
//
// GUI coordinates are pixels of the screen from its top-left corner, y down (Screen's size), unlike the
// game's pointer, which counts from the bottom-left.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/WorldSubsystem.h"
#include "engine/input/Key.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/platform/Window.h"

namespace engine {

class DebugGuiDrawer;

/// A rectangle in GUI pixels: its top-left corner (x, y) from the screen's top-left, y down, and its size.
struct DebugRect {
    float x = 0, y = 0, width = 0, height = 0;

    /// Whether the point (GUI pixels) lies inside; the right and bottom edges are outside.
    bool Contains(Vector2 point) const {
        return point.x >= x && point.x < x + width && point.y >= y && point.y < y + height;
    }
    bool operator==(const DebugRect&) const = default;
};

class DebugGui final : public WorldSubsystem, public WindowOverlay {
public:
    SubsystemOrder Order() const override { return SubsystemOrder::DebugGui; }
    /// Where the GUI's triangles go.
    enum class Output {
        /// The screen, through GL: starts once a window is attached (its GL context current from then on).
        Screen,
        /// Nowhere (tests): the passes, the buttons and the record of what was drawn still work.
        None,
    };

    /// One Label or Button of the last pass, as it was asked for.
    struct DrawnItem {
        enum class Kind { Label, Button };
        Kind kind = Kind::Label;
        DebugRect rect;
        std::string text;
        float fontSize = 0;
        /// The label's text colour; buttons keep the GUI's own colours.
        Color color;
    };

    /// The key that shows and hides the overlay, in any build.
    static constexpr Key TOGGLE_KEY = Key::F3;

    DebugGui();
    ~DebugGui() override;
    DebugGui(const DebugGui&) = delete;
    DebugGui& operator=(const DebugGui&) = delete;

    /// The current world's GUI, or nullptr (no world, or a run without a window).
    static DebugGui* Current();

    /// Chooses the output; only before the first Render (Screen by default).
    void SetOutput(Output output);
    /// Takes the window's pointer events from now on (Window::PollEvents forwards them) until the window
    /// or this GUI goes.
    void AttachWindow(Window& window);

    /// Whether the overlay's own part is shown (F3 switches it).
    bool IsOverlayVisible() const { return overlayVisible_; }
    void SetOverlayVisible(bool visible) { overlayVisible_ = visible; }
    /// False once the GUI failed to start (logged once); nothing is drawn then.
    bool IsUsable() const { return !failed_; }
    /// Whether Dear ImGui, its font and (for the screen) its GL objects are made: from the first pass
    /// in which something is drawn.
    bool IsStarted() const { return started_; }

    // --- Drawing: only inside DrawDebugGui ---------------------------------------------------------
    /// Text from the rectangle's top-left corner, `fontSize` pixels high, clipped to the rectangle.
    void Label(const DebugRect& rect, std::string_view text, float fontSize, Color color);
    /// A button filling the rectangle with its text centred; true in the frame in which a press that
    /// began on it is released on it. Buttons are told apart by the order they are drawn in.
    bool Button(const DebugRect& rect, std::string_view text, float fontSize);

    // --- The pointer, from the window (GUI pixels) ---------------------------------------------------
    void PointerMoved(Vector2 position) override;
    /// A mouse button (0 left, 1 right, 2 middle) went down there; true when the press lands on a
    /// button drawn in the last pass, i.e. the press is the GUI's and not the game's.
    bool PointerPressed(int button, Vector2 position) override;
    void PointerReleased(int button, Vector2 position) override;
    /// The pointer went away mid-press (the window lost focus): every button is let go without a click.
    void PointerLost() override;
    /// Whether a point lies on something that takes the pointer (a button of the last pass).
    bool TakesPointerAt(Vector2 position) const;

    /// Labels and buttons of the last pass, in the order drawn.
    std::span<const DrawnItem> GetLastDrawn() const { return {drawn_.data(), drawnCount_}; }

    /// Phase 9, after the renderer: F3, then the pass over the drawers, then the drawing.
    void Render() override;

private:
    struct Impl;

    bool EnsureStarted();
    /// The window is closing while this GUI lives: let go of GL now, while its context is current.
    void OnWindowClosed() override;
    void Shutdown();
    /// Asks every active drawer to draw: into the GUI once it has started, into the record alone before.
    void RunDrawers();
    /// What Label and Button draw, once the GUI has started.
    void DrawLabel(const DebugRect& rect, std::string_view text, float fontSize, Color color);
    bool DrawButton(const DebugRect& rect, std::string_view text, float fontSize);
    void DrawOverlayLine();
    /// Records a drawn item, reusing the slots (and their text's storage) of earlier passes.
    DrawnItem& Record(DrawnItem::Kind kind, const DebugRect& rect, std::string_view text, float fontSize);

    std::unique_ptr<Impl> impl_;
    Window* window_ = nullptr;
    Output output_ = Output::Screen;
    bool started_ = false;
    bool failed_ = false;
    bool overlayVisible_ = false;
    bool inPass_ = false;
    int buttonsThisPass_ = 0;
    // Hit areas of the buttons of the pass being drawn and of the last one (which the pointer meets).
    std::vector<DebugRect> hitAreas_;
    std::vector<DebugRect> lastHitAreas_;
    std::vector<DrawnItem> drawn_;
    size_t drawnCount_ = 0;
    std::vector<DebugGuiDrawer*> drawers_;
};

}  // namespace engine
