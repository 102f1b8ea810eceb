#pragma once
// A scroll view: dragging anywhere on it (on its graphics or those below it that do not take the drag
// themselves) moves its content inside its viewport, and on release the content coasts on and slows
// down. Taps on buttons inside still click; a drag does not.
//
// Set up: the ScrollRect's object (or `viewport`) has a RectTransform, usually with a RectClip and a
// raycast-target graphic so a drag on empty space catches; `content` is a direct child of the
// viewport whose RectTransform is as wide (or high) as everything it scrolls.
//
// Ends (movementType):
//   Elastic       content dragged past an end follows the pointer ever more slowly (rubber band), and
//                 once released springs back in about `elasticity` seconds (the default).
//   Clamped       content stops at the ends.
//   Unrestricted  no ends.
// Inertia: after a drag the content keeps its velocity, which falls by the factor decelerationRate
// every second (0.135: to 13.5 % after one second) and stops below 1 canvas pixel a second.
//
// Normalised position: 0 when the content's left (bottom) edge is at the viewport's, 1 when its right
// (top) edge is at the viewport's right (top); content no larger than the viewport reads 0 or 1.
// onValueChanged is raised after the frame's updates (in LateUpdate) whenever the content moved.
// Time is unscaled, so the view scrolls while the game is paused.

#include "engine/content/EventHook.h"
#include "engine/content/FieldTraits.h"
#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/UiRect.h"
#include "engine/math/Vector2.h"
#include "engine/ui/PointerDragHandler.h"
#include "engine/ui/RectTransform.h"

namespace engine {

/// What a scroll view does at the ends of its content.
enum class ScrollMovementType { Unrestricted, Elastic, Clamped };

EnumNames<ScrollMovementType> ReflectEnum(ScrollMovementType*);

class ScrollRect final : public Component, public PointerDragHandler {
public:
    ~ScrollRect() override;

    /// What scrolls: a direct child of the viewport.
    Handle<RectTransform> content;
    /// The window it scrolls in; when not set, the ScrollRect's own RectTransform.
    Handle<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = false;
    ScrollMovementType movementType = ScrollMovementType::Elastic;
    /// Seconds an elastic spring-back takes, roughly.
    float elasticity = 0.1f;
    bool inertia = true;
    /// Share of the velocity left after one second of coasting.
    float decelerationRate = 0.135f;
    /// Raised when the content moved (read the normalised position or velocity in the listener).
    EventHook onValueChanged;

    /// Content speed in canvas pixels a second (the viewport's space).
    Vector2 GetVelocity() const { return velocity_; }
    void SetVelocity(Vector2 velocity) { velocity_ = velocity; }
    /// Stops coasting (the velocity becomes zero).
    void StopMovement() { velocity_ = {}; }
    bool IsDragging() const { return dragging_; }

    /// See the top of this file; setting moves the content at once (no clamping: with Elastic ends a
    /// value past 0..1 springs back).
    float GetHorizontalNormalizedPosition() const { return GetNormalizedPosition(0); }
    void SetHorizontalNormalizedPosition(float value) { SetNormalizedPosition(0, value); }
    float GetVerticalNormalizedPosition() const { return GetNormalizedPosition(1); }
    void SetVerticalNormalizedPosition(float value) { SetNormalizedPosition(1, value); }

    void OnEnable() override;
    void LateUpdate() override;

    void OnBeginDrag(const PointerEvent& event) override;
    void OnDrag(const PointerEvent& event) override;
    void OnEndDrag(const PointerEvent& event) override;

    static void Reflect(TypeInfo<ScrollRect>& t) {
        t.Field("content", &ScrollRect::content)
            .Field("viewport", &ScrollRect::viewport)
            .Field("horizontal", &ScrollRect::horizontal)
            .Field("vertical", &ScrollRect::vertical)
            .Field("movementType", &ScrollRect::movementType)
            .Field("elasticity", &ScrollRect::elasticity)
            .Field("inertia", &ScrollRect::inertia)
            .Field("decelerationRate", &ScrollRect::decelerationRate)
            .Field("onValueChanged", &ScrollRect::onValueChanged);
    }

private:
    RectTransform* GetViewport() const;
    /// The content's and the viewport's rectangles in the viewport's space; false without content.
    bool GetBounds(UiRect& view, UiRect& contentBox) const;
    float GetNormalizedPosition(int axis) const;
    void SetNormalizedPosition(int axis, float value);
    /// How far the content moved by `delta` is past its ends (what would bring it back), per axis.
    Vector2 OffsetPastEnds(Vector2 delta) const;
    bool Scrolls(int axis) const { return axis == 0 ? horizontal : vertical; }
    /// The pointer in the viewport's space.
    bool PointerInViewport(Vector2 screenPoint, Vector2& local) const;

    Vector2 velocity_;
    bool dragging_ = false;
    Vector2 pointerStart_;
    Vector2 contentStart_;
    Vector2 lastPosition_;
    UiRect lastContentBox_;
    bool watching_ = false;
    bool warnedSetup_ = false;
};

}  // namespace engine
