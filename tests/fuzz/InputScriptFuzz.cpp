// Fuzz target for the input script reader: any bytes as a JSON Lines script. A script it turns down
// names its line; one it takes has its frames in order, replays without fault, and written back line
// by line as the recorder writes reads back to the same entries.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "FuzzCheck.h"
#include "engine/input/InputRecorder.h"
#include "engine/input/InputState.h"
#include "engine/input/ScriptedInputSource.h"

using engine::ScriptedInputSource;

namespace {

constexpr const char* kTarget = "input_script_fuzz";

void Check(bool condition, const char* what) { fuzz::Require(condition, kTarget, what); }

bool Same(const ScriptedInputSource::Entry& a, const ScriptedInputSource::Entry& b) {
    if (a.frame != b.frame || a.isKey != b.isKey) return false;
    if (a.isKey) return a.key == b.key;
    return a.down == b.down && (!a.down || a.position == b.position);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    const std::unique_ptr<ScriptedInputSource> script = ScriptedInputSource::Parse(fuzz::AsText(data, size), error);
    if (!script) {
        Check(error.rfind("line ", 0) == 0, "an error without its line number");
        return 0;
    }
    const auto& entries = script->GetEntries();
    std::string written;
    for (size_t i = 0; i < entries.size(); ++i) {
        const ScriptedInputSource::Entry& entry = entries[i];
        if (i > 0) Check(entries[i - 1].frame <= entry.frame, "frames out of order");
        written += entry.isKey ? engine::InputRecorder::KeyLine(entry.frame, entry.key)
                               : engine::InputRecorder::PointerLine(entry.frame, entry.down, entry.position);
        written += '\n';
    }
    std::string again;
    const std::unique_ptr<ScriptedInputSource> reread = ScriptedInputSource::Parse(written, again);
    Check(reread != nullptr, "the recorder's lines for a valid script do not read back");
    Check(reread->GetEntries().size() == entries.size(), "the written script has another number of lines");
    for (size_t i = 0; i < entries.size(); ++i)
        Check(Same(reread->GetEntries()[i], entries[i]), "an entry reads back changed");

    // Replayed frame by frame, with a gap, the way a late source is polled.
    ScriptedInputSource& source = *script;
    engine::InputState state;
    const uint64_t last = entries.empty() ? 0 : entries.back().frame;
    for (uint64_t frame = 0; frame <= last && frame < 64; ++frame) source.Poll(frame, state);
    source.Poll(last + 1, state);
    return 0;
}
