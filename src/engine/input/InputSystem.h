#pragma once
// The world's input: once per frame, in the input phase, takes the pointer and keys from its source
// and works out what was pressed and released since the last frame. Owned by the world
// (World::GetOrAddSubsystem<InputSystem>()); game code reads it through Input.
//
// Without a source the pointer is released and no key is down. The pointer's position only changes
// while it is held and stays where it was released (as a touch does), so a recording, which only
// holds positions of a held pointer, replays the same positions in every frame.

#include <memory>

#include "engine/core/WorldSubsystem.h"
#include "engine/input/InputRecorder.h"
#include "engine/input/InputSource.h"
#include "engine/input/InputState.h"

namespace engine {

class InputSystem final : public WorldSubsystem {
public:
    InputSystem();
    ~InputSystem() override;

    /// The current world's input system, or nullptr when there is no world or it has none yet.
    static InputSystem* Current();

    /// Where the following frames take their input from (nullptr: none).
    void SetSource(std::unique_ptr<InputSource> source);
    InputSource* GetSource() const { return source_.get(); }
    /// Writes each following frame's changes (nullptr stops). The first line it writes starts from a
    /// released pointer, so a recording begun while the pointer is held opens with that hold.
    void SetRecorder(std::unique_ptr<InputRecorder> recorder);
    InputRecorder* GetRecorder() const { return recorder_.get(); }

    void PollInput() override;

    /// This frame's state (between frames: the last frame's).
    const InputState& GetState() const { return state_; }
    /// The pointer went down in this frame.
    bool PointerPressed() const { return pressed_; }
    /// The pointer was released in this frame.
    bool PointerReleased() const { return released_; }

private:
    std::unique_ptr<InputSource> source_;
    std::unique_ptr<InputRecorder> recorder_;
    InputState state_;
    /// The state the recording so far describes.
    InputState recorded_;
    bool pressed_ = false;
    bool released_ = false;
};

}  // namespace engine
