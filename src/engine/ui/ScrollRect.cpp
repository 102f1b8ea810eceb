/*
 * Scrolls by changing the content's anchoredPosition. Drag handlers set it from the pointer, and
 * LateUpdate then carries it on with velocity_, springs it back or holds it at the ends, and
 * reports changes through onValueChanged. GetBounds brings view and content into one space for the
 * end checks and normalized positions. It reads fields rather than the Transform, so a new
 * anchoredPosition counts at once, before any layout.
 */
#include "engine/ui/ScrollRect.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/math/Maths.h"
#include "engine/time/Time.h"

namespace engine {

namespace {

float& At(Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
float Get(Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }

/// How far elastic content shows an overshoot of `over` in a view `viewSize` long: nearly all of a
/// small one, ever less of a larger one, never more than the view.
float RubberDelta(float over, float viewSize) {
    // An overshoot of 100 in a view of 500 gives (1 - 1 / 1.11) * 500, about 49.5. The result
    // keeps the sign of `over`.
    if (viewSize <= 0) return 0;
    return (1 - 1 / (std::abs(over) * 0.55f / viewSize + 1)) * viewSize * (over < 0 ? -1.0f : 1.0f);
}

}  // namespace

EnumNames<ScrollMovementType> ReflectEnum(ScrollMovementType*) {
    return {{"Unrestricted", ScrollMovementType::Unrestricted},
            {"Elastic", ScrollMovementType::Elastic},
            {"Clamped", ScrollMovementType::Clamped}};
}

ScrollRect::~ScrollRect() = default;

RectTransform* ScrollRect::GetViewport() const {
    if (RectTransform* set = viewport.Get()) return set;
    return GetComponent<RectTransform>();
}

bool ScrollRect::GetBounds(UiRect& view, UiRect& box) const {
    RectTransform* contentRect = content.Get();
    RectTransform* viewRect = GetViewport();
    if (!contentRect || !viewRect) return false;
    // Warns once per component and carries on: the sums below take the content's parent space to
    // be the viewport's own.
    if (contentRect->GetGameObject()->GetParent() != viewRect->GetGameObject() && !warnedSetup_) {
        const_cast<ScrollRect*>(this)->warnedSetup_ = true;
        Log::Warning("ScrollRect '" + GetName() + "': its content '" + contentRect->GetName() +
                     "' is not a direct child of its viewport '" + viewRect->GetName() +
                     "'; make it one, or the view scrolls the wrong distances");
    }
    view = viewRect->GetRect();
    box = contentRect->GetRect();
    // GetRect has the content's pivot at the origin. Adding the pivot's place in the parent moves
    // the box into the viewport's space.
    const Vector2 at = contentRect->GetLocalPlacement();
    box.x += at.x;
    box.y += at.y;
    // Content smaller than the view counts as the view's size, grown around its pivot, so it neither
    // scrolls nor springs about.
    for (int axis = 0; axis < 2; ++axis) {
        float& start = axis == 0 ? box.x : box.y;
        float& size = axis == 0 ? box.width : box.height;
        const float viewSize = axis == 0 ? view.width : view.height;
        // Content 300 long in a view of 500 with pivot 1 has its start moved back by 200, so its
        // far edge stays put.
        if (size < viewSize) {
            start -= (viewSize - size) * Get(contentRect->pivot, axis);
            size = viewSize;
        }
    }
    return true;
}

Vector2 ScrollRect::OffsetPastEnds(Vector2 delta) const {
    Vector2 offset;
    UiRect view, box;
    if (movementType == ScrollMovementType::Unrestricted || !GetBounds(view, box)) return offset;
    // `delta` is a move not yet made. With a view from 0 to 100 and content from 10 to 310, the
    // offset is -10, which closes the gap. GetBounds makes the content at least as long as the
    // view, so a gap can open at only one end.
    for (int axis = 0; axis < 2; ++axis) {
        if (!Scrolls(axis)) continue;
        const float min = Get(box.Min(), axis) + Get(delta, axis), max = Get(box.Max(), axis) + Get(delta, axis);
        if (min > Get(view.Min(), axis))
            At(offset, axis) = Get(view.Min(), axis) - min;
        else if (max < Get(view.Max(), axis))
            At(offset, axis) = Get(view.Max(), axis) - max;
    }
    return offset;
}

float ScrollRect::GetNormalizedPosition(int axis) const {
    UiRect view, box;
    if (!GetBounds(view, box)) return 0;
    const float hidden = Get(box.Size(), axis) - Get(view.Size(), axis);
    const float viewMin = Get(view.Min(), axis), boxMin = Get(box.Min(), axis);
    // Nothing is hidden, so there is no range to divide by, and the answer is one end or the
    // other.
    if (hidden <= 0) return viewMin > boxMin ? 1.0f : 0.0f;
    return (viewMin - boxMin) / hidden;
}

void ScrollRect::SetNormalizedPosition(int axis, float value) {
    UiRect view, box;
    if (!GetBounds(view, box)) return;
    const float hidden = Get(box.Size(), axis) - Get(view.Size(), axis);
    // With the view starting at 0 and 300 hidden, value 0.5 puts the content's start at -150.
    // Values outside 0 to 1 are not clamped and go past the ends.
    const float wantedMin = Get(view.Min(), axis) - value * hidden;
    At(content->anchoredPosition, axis) += wantedMin - Get(box.Min(), axis);
}

bool ScrollRect::PointerInViewport(Vector2 screenPoint, Vector2& local) const {
    RectTransform* viewRect = GetViewport();
    // True wherever the point maps onto the viewport's plane, even outside its edges, so a drag
    // continues when the pointer leaves the view.
    return viewRect && viewRect->ScreenPointToLocal(screenPoint, local);
}

void ScrollRect::OnEnable() {
    // The next LateUpdate only records the position, so enabling does not itself raise
    // onValueChanged.
    watching_ = false;
    dragging_ = false;
}

void ScrollRect::LateUpdate() {
    RectTransform* contentRect = content.Get();
    if (!contentRect) return;
    const float dt = Time::UnscaledDeltaTime();
    const Vector2 offset = OffsetPastEnds({});
    if (!dragging_ && (offset != Vector2{} || velocity_ != Vector2{}) && dt > 0) {
        Vector2 position = contentRect->anchoredPosition;
        for (int axis = 0; axis < 2; ++axis) {
            float& speed = At(velocity_, axis);
            if (!Scrolls(axis)) {
                speed = 0;
            } else if (movementType == ScrollMovementType::Elastic && Get(offset, axis) != 0) {
                float& at = At(position, axis);
                // SmoothDamp aims at the position that closes the gap and updates `speed`, which
                // carries over to the next frame through velocity_.
                at = Maths::SmoothDamp(at, at + Get(offset, axis), speed, elasticity, Maths::Infinity, dt);
                if (std::abs(speed) < 1) speed = 0;
            } else if (inertia) {
                // The power of dt makes the slowing independent of frame rate: at rate 0.25, half
                // a second halves the speed.
                speed *= std::pow(decelerationRate, dt);
                if (std::abs(speed) < 1) speed = 0;
                At(position, axis) += speed * dt;
            } else {
                speed = 0;
            }
        }
        // The content has not moved yet, so the planned step is passed as the delta.
        if (movementType == ScrollMovementType::Clamped) position += OffsetPastEnds(position - contentRect->anchoredPosition);
        contentRect->anchoredPosition = position;
    }
    // Must run before lastPosition_ is renewed below. Blending with earlier frames evens out the
    // speed that a release hands to inertia.
    if (dragging_ && inertia && dt > 0) {
        const Vector2 dragged = (contentRect->anchoredPosition - lastPosition_) / dt;
        velocity_ = Vector2::Lerp(velocity_, dragged, dt * 10);
    }
    UiRect view, box;
    GetBounds(view, box);
    // The box is compared too, so a resize is reported even when the position stays the same.
    const bool moved = contentRect->anchoredPosition != lastPosition_ || box != lastContentBox_;
    lastPosition_ = contentRect->anchoredPosition;
    lastContentBox_ = box;
    // The new values are already stored, so a move made by a listener is reported in the next
    // LateUpdate.
    if (watching_ && moved) onValueChanged.Invoke();
    watching_ = true;
}

void ScrollRect::OnBeginDrag(const PointerEvent& event) {
    RectTransform* contentRect = content.Get();
    if (!contentRect || !PointerInViewport(event.position, pointerStart_)) return;
    contentStart_ = contentRect->anchoredPosition;
    velocity_ = {};
    dragging_ = true;
}

void ScrollRect::OnDrag(const PointerEvent& event) {
    RectTransform* contentRect = content.Get();
    Vector2 local;
    if (!dragging_ || !contentRect || !PointerInViewport(event.position, local)) return;
    // Measured from the start of the drag rather than added up by frame, so content held at an end
    // stays in step with the pointer.
    Vector2 position = contentStart_ + (local - pointerStart_);
    const Vector2 offset = OffsetPastEnds(position - contentRect->anchoredPosition);
    position += offset;
    if (movementType == ScrollMovementType::Elastic) {
        UiRect view, box;
        GetBounds(view, box);
        // `position` now sits at the end, and part of the overshoot is given back: an offset of
        // -100 in a view of 500 shows about 49.5 past it.
        for (int axis = 0; axis < 2; ++axis)
            if (Get(offset, axis) != 0) At(position, axis) -= RubberDelta(Get(offset, axis), Get(view.Size(), axis));
    }
    // An axis that does not scroll keeps its value, though `position` followed the pointer on
    // both.
    for (int axis = 0; axis < 2; ++axis)
        if (Scrolls(axis)) At(contentRect->anchoredPosition, axis) = At(position, axis);
}

// velocity_ is kept, so LateUpdate can carry the movement on.
void ScrollRect::OnEndDrag(const PointerEvent&) { dragging_ = false; }

}  // namespace engine
