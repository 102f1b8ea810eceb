#pragma once
// What UiEvents tells a UI handler about the pointer. Valid during the handler's call only.

#include "engine/math/Vector2.h"

namespace engine {

class GameObject;

struct PointerEvent {
    /// Where the pointer is now, in screen pixels from the bottom-left.
    Vector2 position;
    /// Where the press began.
    Vector2 pressPosition;
    /// Screen pixels moved since the last event of this press.
    Vector2 delta;
    /// The object whose graphic the press landed on (the handler's own object or one below it).
    GameObject* pressedObject = nullptr;
};

}  // namespace engine
