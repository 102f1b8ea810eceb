/*
 * Serves input set by calls, which takes effect at the next poll.
 */
#include "engine/input/ManualInputSource.h"

namespace engine {

void ManualInputSource::PressKey(Key key) { pending_.set(static_cast<size_t>(key)); }

void ManualInputSource::HoldKey(Key key) { held_.set(static_cast<size_t>(key)); }

void ManualInputSource::ReleaseKey(Key key) { held_.reset(static_cast<size_t>(key)); }

void ManualInputSource::Poll(uint64_t /*frame*/, InputState& state) {
    state.pointerDown = pointerDown;
    state.pointerPosition = pointerPosition;
    // A key held before frame 5 is polled is pressed in 5, then only held in 6, when heldLastPoll_
    // masks it out.
    state.keysPressed = pending_ | (held_ & ~heldLastPoll_);
    state.keysHeld = held_ | pending_;
    pending_.reset();
    heldLastPoll_ = held_;
}

}  // namespace engine
