#pragma once
// Input replayed from a script: JSON Lines, one change of state per line, in frame order (frames are
// Time::FrameCount() values, so frame 0 is a run's first frame).
//
//   {"frame": 30, "down": true, "x": 270, "y": 480}   from frame 30 on the pointer is held at (270, 480)
//   {"frame": 45, "down": true, "x": 300, "y": 480}   still held, moved (a drag is a run of these)
//   {"frame": 90, "key": "space"}                     space is pressed in frame 90 only
//   {"frame": 200, "down": false}                     released; the position stays at (300, 480)
//
// x and y are pixels of the current screen from its bottom-left corner. Several key lines may share a
// frame; a frame has at most one pointer line. Blank lines are skipped. Every other deviation (bad
// JSON, an unknown field or key name, a missing field, frames out of order) makes the whole script
// invalid, reported with its line number: InputRecorder writes this format, so a script that does not
// follow it was edited by hand and should be fixed rather than guessed at.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/InputSource.h"

namespace engine {

class ScriptedInputSource final : public InputSource {
public:
    /// One line of a script.
    struct Entry {
        uint64_t frame = 0;
        /// A key press when true; otherwise a pointer line.
        bool isKey = false;
        bool down = false;
        Vector2 position;
        Key key = Key::Space;
    };

    explicit ScriptedInputSource(std::vector<Entry> entries) : entries_(std::move(entries)) {}

    /// Reads a script; nullptr, with `error` as "line N: what is wrong", at its first malformed line.
    static std::unique_ptr<ScriptedInputSource> Parse(std::string_view text, std::string& error);
    /// Largest script file that is read: a pointer line on every frame of an hour's play is about
    /// twelve megabytes.
    static constexpr size_t MAX_FILE_BYTES = 32u * 1024u * 1024u;

    /// Reads a script file of at most MAX_FILE_BYTES; errors as Parse, "cannot read the file:
    /// reason", or "the file is larger than …".
    static std::unique_ptr<ScriptedInputSource> Load(const std::filesystem::path& file, std::string& error);

    const std::vector<Entry>& GetEntries() const { return entries_; }

    /// Applies every line up to `frame`. Pointer lines of frames already past (a source set late, or
    /// polled with gaps) still take effect; their key presses are dropped.
    void Poll(uint64_t frame, InputState& state) override;

private:
    std::vector<Entry> entries_;
    size_t next_ = 0;
};

}  // namespace engine
