/*
 * Each poll builds the new state beside the old one, takes press and release from the difference,
 * and stores it last, which is what ClaimPointer then goes by.
 */
#include "engine/input/InputSystem.h"

#include "engine/core/World.h"
#include "engine/time/Time.h"

namespace engine {

InputSystem::InputSystem() = default;
InputSystem::~InputSystem() = default;

InputSystem* InputSystem::Current() {
    World* world = World::Current();
    return world ? world->FindSubsystem<InputSystem>() : nullptr;
}

void InputSystem::SetSource(std::unique_ptr<InputSource> source) { source_ = std::move(source); }

void InputSystem::SetRecorder(std::unique_ptr<InputRecorder> recorder) {
    recorder_ = std::move(recorder);
    recorded_ = InputState();
}

void InputSystem::PollInput() {
    // A press claimed in frame 10 and released in frame 20 keeps its claim through 20, as state_
    // is still held on entry; the poll of 21 drops it.
    const uint64_t frame = Time::FrameCount();
    // A claim lasts through the frame of its release, so the game sees that release no more than the press.
    if (!state_.pointerDown) claimed_ = false;
    InputState next;
    next.pointerDown = state_.pointerDown;
    next.pointerPosition = state_.pointerPosition;
    if (source_)
        source_->Poll(frame, next);
    else
        next.pointerDown = false;
    // Undoes a move the source made with the pointer up, so a release keeps the last held
    // position.
    if (!next.pointerDown) next.pointerPosition = state_.pointerPosition;
    next.keysHeld |= next.keysPressed;

    pressed_ = next.pointerDown && !state_.pointerDown;
    released_ = !next.pointerDown && state_.pointerDown;
    if (recorder_) {
        recorder_->Record(frame, recorded_, next);
        recorded_ = next;
    }
    state_ = next;
}

void InputSystem::ClaimPointer() {
    if (state_.pointerDown) claimed_ = true;
}

}  // namespace engine
