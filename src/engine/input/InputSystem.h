#pragma once
// The world's input: once per frame, in the input phase, takes the pointer and keys from its source
// and works out what was pressed and released since the last frame. Owned by the world
// (World::GetOrAddSubsystem<InputSystem>()); game code reads it through Input.
//
// Without a source the pointer is released and no key is down. The pointer's position only changes
// while it is held and stays where it was released (as a touch does), so a recording, which only
// holds positions of a held pointer, replays the same positions in every frame.
//
// A press can belong to the screen UI (UiEvents claims one that lands on a UI element, right after this
// system's poll): from its first frame to its release the game's view (Input) shows the pointer as not
// held, and neither the press nor its release. The state here stays the pointer as it is; recordings
// hold it too, so a replay is routed the same way.

#include <memory>

#include "engine/core/WorldSubsystem.h"
#include "engine/input/InputRecorder.h"
#include "engine/input/InputSource.h"
#include "engine/input/InputState.h"

namespace engine {

class InputSystem final : public WorldSubsystem {
public:
    SubsystemOrder Order() const override { return SubsystemOrder::Input; }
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

    /// Gives the current press to the screen UI (see above): until the pointer is released the game sees
    /// it neither held nor pressed nor released. Does nothing while the pointer is up.
    void ClaimPointer();
    /// Whether the current press (or the one released in this frame) belongs to the screen UI.
    bool IsPointerClaimed() const { return claimed_; }

private:
    std::unique_ptr<InputSource> source_;
    std::unique_ptr<InputRecorder> recorder_;
    InputState state_;
    /// The state the recording so far describes.
    InputState recorded_;
    bool pressed_ = false;
    bool released_ = false;
    bool claimed_ = false;
};

}  // namespace engine
