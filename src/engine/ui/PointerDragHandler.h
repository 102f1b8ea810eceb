#pragma once
// What a component implements to follow drags that begin on its object or below it: once a press has
// moved UiEvents::DRAG_THRESHOLD_PIXELS from where it began, the nearest object above the pressed
// graphic with an enabled drag handler gets OnBeginDrag, then OnDrag on every frame the pointer moves,
// then OnEndDrag at the release. A drag cancels the press's click. ScrollRect is one.

#include "engine/ui/PointerEvent.h"

namespace engine {

class PointerDragHandler {
public:
    virtual void OnBeginDrag(const PointerEvent& event) = 0;
    virtual void OnDrag(const PointerEvent& event) = 0;
    virtual void OnEndDrag(const PointerEvent& event) = 0;

protected:
    PointerDragHandler() = default;
    virtual ~PointerDragHandler() = default;
};

}  // namespace engine
