#pragma once
// What the input system knows in one frame: the primary pointer (left mouse button or first touch)
// and the keys.

#include "engine/input/Key.h"
#include "engine/math/Vector2.h"

namespace engine {

struct InputState {
    /// The primary pointer is held.
    bool pointerDown = false;
    /// Pixels from the bottom-left corner of the screen. Only moves while the pointer is held: after a
    /// release it stays where the pointer last was, as a touch does.
    Vector2 pointerPosition;
    /// Keys pressed in this frame.
    KeySet keysPressed;
    /// Keys held in this frame (every pressed key among them).
    KeySet keysHeld;

    bool operator==(const InputState&) const = default;
};

}  // namespace engine
