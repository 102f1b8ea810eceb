#pragma once
// Pointer events for the screen UI, in the frame's input phase right after the InputSystem's poll
// (its place in the phase, whichever of the two was made first). It works the same with a
// window, offscreen, headless, from a script or from the autoplay bot: it reads the pointer from the
// InputSystem, never from the window.
//
// A press hits the topmost graphic under the pointer that is a raycast target: canvases from the
// highest sortOrder down, within a canvas from the last drawn back, skipping graphics below a
// CanvasGroup that lets rays through (blocksRaycasts false) and points outside a RectClip. A press
// that hits one belongs to the UI: the InputSystem is told (ClaimPointer), so the game's Input sees
// neither the press nor its hold nor its release. A press on no graphic is the game's alone.
//
// Then, for that press:
// - the click target is the nearest object, from the hit graphic's up, with an enabled
//   PointerClickHandler; the drag target likewise with a PointerDragHandler;
// - once the pointer is DRAG_THRESHOLD_PIXELS away from where it went down, the drag target (if any)
//   gets OnBeginDrag and OnDrag, then OnDrag whenever the pointer moves, OnEndDrag at the release;
//   the drag cancels the click;
// - released without a drag over the click target (the nearest handler above what is under the
//   pointer then is the same object), every enabled click handler on that object gets OnPointerClick.
//
// Handlers run inside the input phase; what they destroy or load takes effect as usual. Presses the
// local ads take (AdOverlay) are left to them.

#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/WorldSubsystem.h"
#include "engine/math/Vector2.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/UiTree.h"

namespace engine {

class GameObject;
class Graphic;
class InputSystem;

class UiEvents final : public WorldSubsystem {
public:
    SubsystemOrder Order() const override { return SubsystemOrder::UiEvents; }
    /// Screen pixels a press must move before it becomes a drag.
    static constexpr float DRAG_THRESHOLD_PIXELS = 10;

    UiEvents();
    ~UiEvents() override;

    /// The current world's UI events, or nullptr.
    static UiEvents* Current();

    void PollInput() override;

    /// The topmost raycast-target graphic at a screen point (see above), or nullptr. Lays the UI out.
    Graphic* Raycast(Vector2 screenPoint);
    /// Whether a press at the screen point would belong to the UI.
    bool IsPointerOverUi(Vector2 screenPoint) { return Raycast(screenPoint) != nullptr; }

    /// Whether the UI holds a press now (from its first frame to its release).
    bool IsPressing() const { return pressing_; }
    /// Whether the press being held has become a drag.
    bool IsDragging() const { return dragging_; }
    /// Whether a press that began on `object` (its click target) is held over it and may still click.
    bool IsPressedOver(const GameObject& object) const;

private:
    void Press(Vector2 position, InputSystem& input);
    void Hold(Vector2 position);
    void Release(Vector2 position);
    void EndPress();
    /// The click target the pointer would have at this point now.
    GameObject* ClickTargetAt(Vector2 position);
    PointerEvent MakeEvent(Vector2 position, Vector2 delta) const;
    void SendClick(GameObject& target, const PointerEvent& event);
    enum class DragStep { Begin, Move, End };
    void SendDrag(DragStep step, const PointerEvent& event);

    std::vector<UiTree::Entry> entries_;
    std::vector<Handle<Component>> handlers_;
    Handle<GameObject> pressedObject_;
    Handle<GameObject> clickTarget_;
    Handle<GameObject> dragTarget_;
    bool pressing_ = false;
    bool dragging_ = false;
    bool eligibleForClick_ = false;
    bool pressInside_ = false;
    Vector2 pressPosition_;
    Vector2 lastPosition_;
};

}  // namespace engine
