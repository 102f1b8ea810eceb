#pragma once
// Where the input system takes each frame's pointer and keys from: a script (tests, --input), code
// (ManualInputSource, tests) or, later, the window's events.

#include <cstdint>

#include "engine/input/InputState.h"

namespace engine {

class InputSource {
public:
    virtual ~InputSource() = default;

    /// Brings `state` to frame `frame` (Time::FrameCount() of the frame being polled). On entry it
    /// holds the previous frame's pointer, with no key pressed or held: the source changes the pointer
    /// if it moved and sets this frame's keys.
    virtual void Poll(uint64_t frame, InputState& state) = 0;
};

}  // namespace engine
