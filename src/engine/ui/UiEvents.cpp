/*
 * Turns the polled pointer into clicks and drags on UI objects. PollInput runs the stages: Press
 * raycasts once and fixes the targets for the whole gesture, Hold decides whether it has become a
 * drag, and Release delivers the click or the drag's end. The targets are kept as handles and
 * resolved again at each use, since handlers may destroy objects between stages. EndPress returns
 * the shared state to idle.
 */
#include "engine/ui/UiEvents.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/log/Log.h"
#include "engine/platform/AdOverlay.h"
#include "engine/time/Time.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerClickHandler.h"
#include "engine/ui/PointerDragHandler.h"

namespace engine {

namespace {

/// The nearest object from `from` up with an enabled component that is an H.
template <class H>
GameObject* NearestWith(GameObject* from) {
    // A disabled handler does not stop the search: the walk goes on to the parent, and ends in
    // nullptr above the root.
    for (GameObject* go = from; go; go = go->GetParent())
        for (size_t i = 0; i < go->GetComponentCount(); ++i) {
            Component* c = go->GetComponentAt(i);
            if (c->IsActiveAndEnabled() && dynamic_cast<H*>(c)) return go;
        }
    return nullptr;
}

}  // namespace

UiEvents::UiEvents() = default;
UiEvents::~UiEvents() = default;

UiEvents* UiEvents::Current() {
    World* world = World::Current();
    return world ? world->FindSubsystem<UiEvents>() : nullptr;
}

Graphic* UiEvents::Raycast(Vector2 point) {
    UiTree::Collect(entries_, nullptr);
    // Entries come in drawing order, so the walk runs from the back to meet the topmost first:
    // three entries are tried as 2, 1, 0, and an empty list is not entered.
    for (size_t i = entries_.size(); i-- > 0;) {
        const UiTree::Entry& e = entries_[i];
        if (!e.graphic->raycastTarget || !e.blocksRaycasts || !e.graphic->IsActiveAndEnabled()) continue;
        if (e.clipped && !e.clip.Contains(point)) continue;
        if (e.graphic->HitTest(point)) return e.graphic;
    }
    return nullptr;
}

GameObject* UiEvents::ClickTargetAt(Vector2 position) {
    Graphic* hit = Raycast(position);
    return hit ? NearestWith<PointerClickHandler>(hit->GetGameObject()) : nullptr;
}

void UiEvents::PollInput() {
    InputSystem* input = InputSystem::Current();
    if (!input) return;
    const InputState& state = input->GetState();
    const Vector2 position = state.pointerPosition;
    // The ads' presses are theirs (AdOverlay claims them): an ad covering the screen takes every one,
    // and cuts short a press the UI held when it appeared, which must not click what is under the ad.
    if (const AdOverlay* ads = AdOverlay::Current()) {
        if (ads->GetFullScreen() || (input->PointerPressed() && ads->TakesPress(position))) {
            EndPress();
            return;
        }
    }
    if (input->PointerPressed())
        Press(position, *input);
    else if (pressing_ && state.pointerDown)
        Hold(position);
    // Tested apart from the press, so a press and release seen in the same poll still run Press
    // and then Release, and the tap clicks.
    if (input->PointerReleased() && pressing_) Release(position);
}

PointerEvent UiEvents::MakeEvent(Vector2 position, Vector2 delta) const {
    PointerEvent event;
    event.position = position;
    event.pressPosition = pressPosition_;
    event.delta = delta;
    event.pressedObject = pressedObject_.Get();
    return event;
}

void UiEvents::Press(Vector2 position, InputSystem& input) {
    // Drops any earlier press first, so a press that hits nothing leaves no old target behind.
    EndPress();
    Graphic* hit = Raycast(position);
    if (!hit) return;
    input.ClaimPointer();
    GameObject* object = hit->GetGameObject();
    pressing_ = true;
    eligibleForClick_ = true;
    pressInside_ = true;
    pressedObject_ = object;
    clickTarget_ = NearestWith<PointerClickHandler>(object);
    dragTarget_ = NearestWith<PointerDragHandler>(object);
    pressPosition_ = lastPosition_ = position;
}

void UiEvents::Hold(Vector2 position) {
    const Vector2 delta = position - lastPosition_;
    lastPosition_ = position;
    // Measured from the press point, not the last frame, so slow movement adds up. At 4 pixels a
    // frame the distance runs 4, 8, 12: the third frame sends Begin with no delta, then a Move of
    // the full 12, so the deltas sum to the whole travel.
    if (!dragging_ && dragTarget_ && (position - pressPosition_).Magnitude() >= DRAG_THRESHOLD_PIXELS) {
        dragging_ = true;
        eligibleForClick_ = false;
        SendDrag(DragStep::Begin, MakeEvent(position, Vector2{}));
        SendDrag(DragStep::Move, MakeEvent(position, position - pressPosition_));
    } else if (dragging_ && delta != Vector2{}) {
        SendDrag(DragStep::Move, MakeEvent(position, delta));
    }
    if (eligibleForClick_) {
        GameObject* target = clickTarget_.Get();
        // Worked out anew each frame, so sliding off the target and back makes it pressed again.
        // Objects are compared, not graphics: moving between two graphics under one handler stays
        // inside.
        pressInside_ = target && ClickTargetAt(position) == target;
    }
}

void UiEvents::Release(Vector2 position) {
    if (dragging_) {
        SendDrag(DragStep::End, MakeEvent(position, position - lastPosition_));
    } else if (eligibleForClick_) {
        GameObject* target = clickTarget_.Get();
        if (target && ClickTargetAt(position) == target) SendClick(*target, MakeEvent(position, position - lastPosition_));
    }
    EndPress();
}

// Only clears state and calls no handler. Release must build and send its event before this,
// because MakeEvent reads pressedObject_.
void UiEvents::EndPress() {
    pressing_ = dragging_ = eligibleForClick_ = pressInside_ = false;
    pressedObject_.Reset();
    clickTarget_.Reset();
    dragTarget_.Reset();
}

bool UiEvents::IsPressedOver(const GameObject& object) const {
    return pressing_ && eligibleForClick_ && pressInside_ && clickTarget_.Get() == &object;
}

void UiEvents::SendClick(GameObject& target, const PointerEvent& event) {
    // A snapshot by handle: a handler may destroy, disable or add components on the object.
    handlers_.clear();
    for (size_t i = 0; i < target.GetComponentCount(); ++i)
        if (dynamic_cast<PointerClickHandler*>(target.GetComponentAt(i))) handlers_.push_back(target.GetComponentAt(i));
    for (const Handle<Component>& handle : handlers_) {
        Component* c = handle.Get();
        // Enabled is checked at the call, not when collecting, so a handler that disables a later
        // one keeps it from getting this click.
        if (c && c->IsActiveAndEnabled()) dynamic_cast<PointerClickHandler*>(c)->OnPointerClick(event);
    }
}

void UiEvents::SendDrag(DragStep step, const PointerEvent& event) {
    GameObject* target = dragTarget_.Get();
    if (!target) return;
    // Collected again for each step, so the Move sent right after Begin already sees what the
    // Begin handlers changed.
    handlers_.clear();
    for (size_t i = 0; i < target->GetComponentCount(); ++i)
        if (dynamic_cast<PointerDragHandler*>(target->GetComponentAt(i))) handlers_.push_back(target->GetComponentAt(i));
    for (const Handle<Component>& handle : handlers_) {
        Component* c = handle.Get();
        if (!c || !c->IsActiveAndEnabled()) continue;
        auto* handler = dynamic_cast<PointerDragHandler*>(c);
        switch (step) {
            case DragStep::Begin: handler->OnBeginDrag(event); break;
            case DragStep::Move: handler->OnDrag(event); break;
            case DragStep::End: handler->OnEndDrag(event); break;
        }
    }
}

}  // namespace engine
