#pragma once
// Writes the input a run sees as a script ScriptedInputSource replays (see there for the format):
// one line per change of state, so replaying the file gives the same state in every frame.
//   - the pointer pressed, or moved while held: {"frame": n, "down": true, "x": .., "y": ..}
//   - the pointer released:                     {"frame": n, "down": false}
//   - each key pressed in the frame, in Key order: {"frame": n, "key": "space"}
// Keys held past the frame they were pressed in are not kept: a script only presses keys.

#include <cstdint>
#include <ostream>
#include <string>

#include "engine/input/InputState.h"

namespace engine {

class InputRecorder {
public:
    /// Writes to `out`, which must outlive the recorder.
    explicit InputRecorder(std::ostream& out) : out_(out) {}

    /// Writes what changed from `previous` (the last frame's state) to `current` in frame `frame`.
    void Record(uint64_t frame, const InputState& previous, const InputState& current);
    /// Pushes what was written to the stream's destination; false when a write has failed.
    bool Flush();

    /// A pointer line; coordinates are written as the shortest decimal that reads back as the same float.
    static std::string PointerLine(uint64_t frame, bool down, Vector2 position = {});
    static std::string KeyLine(uint64_t frame, Key key);

private:
    std::ostream& out_;
};

}  // namespace engine
