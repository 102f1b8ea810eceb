/*
 * Turns the difference between two input states into lines of JSON text. Record decides what
 * changed and streams the lines built by the static formatters, the pointer line before the
 * frame's key lines.
 */
#include "engine/input/InputRecorder.h"

#include <charconv>

namespace engine {

namespace {

// The shortest form of a float fits easily in 32 characters, and to_chars ignores the locale, so
// the decimal mark stays a point as JSON requires.
void AppendPixels(std::string& line, float value) {
    char buffer[32];
    auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    line.append(buffer, written.ptr);
}

}  // namespace

std::string InputRecorder::PointerLine(uint64_t frame, bool down, Vector2 position) {
    std::string line = "{\"frame\": " + std::to_string(frame);
    if (!down) return line + ", \"down\": false}";
    line += ", \"down\": true, \"x\": ";
    AppendPixels(line, position.x);
    line += ", \"y\": ";
    AppendPixels(line, position.y);
    line += '}';
    return line;
}

std::string InputRecorder::KeyLine(uint64_t frame, Key key) {
    std::string line = "{\"frame\": " + std::to_string(frame) + ", \"key\": \"";
    line += KeyName(key);
    line += "\"}";
    return line;
}

void InputRecorder::Record(uint64_t frame, const InputState& previous, const InputState& current) {
    // Position counts only while the pointer is held, because a release line carries no
    // coordinates.
    if (current.pointerDown != previous.pointerDown ||
        (current.pointerDown && current.pointerPosition != previous.pointerPosition))
        out_ << PointerLine(frame, current.pointerDown, current.pointerPosition) << '\n';
    if (current.keysPressed.none()) return;
    for (size_t i = 0; i < KEY_COUNT; ++i)
        if (current.keysPressed.test(i)) out_ << KeyLine(frame, static_cast<Key>(i)) << '\n';
}

bool InputRecorder::Flush() {
    out_.flush();
    return static_cast<bool>(out_);
}

}  // namespace engine
