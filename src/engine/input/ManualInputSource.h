#pragma once
// Input set directly from code, for tests: the pointer as fields, keys pressed or held by call.

#include "engine/input/InputSource.h"

namespace engine {

class ManualInputSource final : public InputSource {
public:
    /// The primary pointer as the next polled frame sees it.
    bool pointerDown = false;
    /// Pixels from the bottom-left; the input system takes it only while the pointer is down.
    Vector2 pointerPosition;

    /// Presses a key in the next polled frame only.
    void PressKey(Key key);
    /// Holds a key from the next polled frame (where it counts as pressed) until ReleaseKey.
    void HoldKey(Key key);
    void ReleaseKey(Key key);

    void Poll(uint64_t frame, InputState& state) override;

private:
    KeySet pending_;
    KeySet held_;
    KeySet heldLastPoll_;
};

}  // namespace engine
