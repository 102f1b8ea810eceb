/*
 * Turns script text into a list of entries and replays it with a cursor. Load gathers the bytes
 * and passes them to Parse, which splits them into lines, has ReadLine check each line by itself,
 * and then checks the order between lines. Poll relies on that order: it stops at the first entry
 * of a later frame. The cursor never moves back, so frames have to be polled in ascending order.
 */
#include "engine/input/ScriptedInputSource.h"

#include <cmath>
#include <fstream>
#include <optional>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/content/Json.h"

namespace engine {

namespace {

using JsonLine = nlohmann::json;

constexpr std::string_view KEY_NAMES_HINT =
    "names are lower case: space, escape, return, backspace, tab, up, down, left, right, a-z, 0-9, f1-f12, back";

bool IsBlank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

/// A coordinate that fits a float; nullopt for anything else.
std::optional<float> ReadPixels(const JsonLine& value) {
    if (!value.is_number()) return std::nullopt;
    // Checked after narrowing: 1e39 is a finite double but lies beyond a float's range of about
    // 3.4e38, so it is refused.
    float pixels = static_cast<float>(value.get<double>());
    if (!std::isfinite(pixels)) return std::nullopt;
    return pixels;
}

/// Reads one non-blank line into `entry`; an error without the line number, or empty.
std::string ReadLine(std::string_view line, ScriptedInputSource::Entry& entry) {
    JsonLine json;
    std::string why;
    const char* example = "{\"frame\": 30, \"down\": true, \"x\": 270, \"y\": 480}";
    if (!Json::Parse(line, json, &why)) return "not valid JSON (" + why + "); expected an object such as " + example;
    if (!json.is_object()) return std::string("expected an object such as ") + example;
    // Runs before the checks for missing fields, so a misspelt "fram" is named as unknown instead
    // of being reported as a missing "frame".
    for (const auto& [key, value] : json.items())
        if (key != "frame" && key != "down" && key != "x" && key != "y" && key != "key")
            return "unknown field '" + key + "'; a line has \"frame\" and either \"down\" (with \"x\" and \"y\" " +
                   "when true) or \"key\"";

    auto frame = json.find("frame");
    if (frame == json.end()) return "missing \"frame\"";
    // The JSON library keeps whole numbers without a minus sign as unsigned, so -1 and 30.5 fail
    // here, and so does 30.0.
    if (!frame->is_number_unsigned()) return "\"frame\" must be a whole number \u2265 0, got " + frame->dump();
    entry.frame = frame->get<uint64_t>();

    auto down = json.find("down");
    auto key = json.find("key");
    bool hasPosition = json.contains("x") || json.contains("y");
    if (down != json.end() && key != json.end())
        return "a line is either a pointer line (\"down\") or a key line (\"key\"), not both";
    if (key != json.end()) {
        if (hasPosition) return "a key line has no \"x\" or \"y\"";
        // The type is tested first because get_ref throws on a value that is not a string; a
        // number thus ends in the same error as an unknown name.
        std::optional<Key> named = key->is_string() ? KeyFromName(key->get_ref<const std::string&>()) : std::nullopt;
        if (!named) return "unknown key name " + key->dump() + " (" + std::string(KEY_NAMES_HINT) + ")";
        entry.isKey = true;
        entry.key = *named;
        return {};
    }
    if (down == json.end()) return "missing \"down\" (the pointer) or \"key\" (a key press)";
    if (!down->is_boolean()) return "\"down\" must be true or false, got " + down->dump();
    entry.isKey = false;
    entry.down = down->get<bool>();
    // A good release returns the empty string, meaning no error, and leaves the entry's position
    // at its default, which Poll does not read for a release.
    if (!entry.down) return hasPosition ? "a release has no \"x\" or \"y\"; the pointer stays where it was" : "";
    auto x = json.find("x"), y = json.find("y");
    if (x == json.end() || y == json.end())
        return "a held pointer needs \"x\" and \"y\" (pixels from the bottom-left)";
    std::optional<float> px = ReadPixels(*x), py = ReadPixels(*y);
    if (!px) return "\"x\" must be a number of pixels, got " + x->dump();
    if (!py) return "\"y\" must be a number of pixels, got " + y->dump();
    entry.position = {*px, *py};
    return {};
}

}  // namespace

std::unique_ptr<ScriptedInputSource> ScriptedInputSource::Parse(std::string_view text, std::string& error) {
    std::vector<Entry> entries;
    // The line of the current frame's pointer line, to name both lines when a second one comes.
    size_t pointerLineOfFrame = 0;
    size_t lineNumber = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        // Steps over the line break. After a last line without one, start lands past the end of
        // the text, which also ends the loop.
        start = end + 1;
        // Counted before blank lines are skipped, so that errors give the line's place in the
        // file.
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (IsBlank(line)) continue;

        auto fail = [&](const std::string& what) {
            error = "line " + std::to_string(lineNumber) + ": " + what;
            return nullptr;
        };
        Entry entry;
        if (std::string problem = ReadLine(line, entry); !problem.empty()) return fail(problem);
        if (!entries.empty()) {
            uint64_t previous = entries.back().frame;
            if (entry.frame < previous)
                return fail("frame " + std::to_string(entry.frame) + " comes after frame " + std::to_string(previous) +
                            "; lines must be in frame order");
            // Zero means no pointer line yet, which is free to use as lines count from 1. Key
            // lines leave it alone: pointer, key, pointer, all in frame 30, is still refused at
            // the third line.
            if (entry.frame != previous) pointerLineOfFrame = 0;
        }
        if (!entry.isKey) {
            if (pointerLineOfFrame)
                return fail("frame " + std::to_string(entry.frame) + " already has a pointer line (line " +
                            std::to_string(pointerLineOfFrame) + ")");
            pointerLineOfFrame = lineNumber;
        }
        entries.push_back(entry);
    }
    // Reached with no entries too: an empty or blank script is valid and gives a source that
    // changes nothing.
    error.clear();
    return std::make_unique<ScriptedInputSource>(std::move(entries));
}

std::unique_ptr<ScriptedInputSource> ScriptedInputSource::Load(const std::filesystem::path& file, std::string& error) {
    std::error_code ec;
    // The error_code overload does not throw; a path that does not exist gives false here and is
    // reported by the failed open below.
    if (std::filesystem::is_directory(file, ec)) {
        error = "cannot read the file: it is a folder";
        return nullptr;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read the file: " + std::error_code(errno, std::generic_category()).message();
        return nullptr;
    }
    // Read in pieces up to one byte past the cap: the script may be a pipe or a device, whose size
    // is only known once it ends, if it ever does.
    std::string text;
    char buffer[65536];
    // A short last piece makes read fail while gcount still holds its bytes, so the second test
    // keeps them. The next read on the failed stream yields a count of 0 and ends the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<size_t>(in.gcount()));
        if (text.size() > MAX_FILE_BYTES) {
            error = "the file is larger than " + std::to_string(MAX_FILE_BYTES) +
                    " bytes, far more than any recorded run (is it the right file?)";
            return nullptr;
        }
    }
    // Reaching the end of the file sets the eof and fail bits but not bad, which is left for real
    // read errors.
    if (in.bad()) {
        error = "cannot read the file: read error";
        return nullptr;
    }
    return Parse(text, error);
}

void ScriptedInputSource::Poll(uint64_t frame, InputState& state) {
    // With pointer lines at frames 30, 45 and 90 and a first poll at frame 60, the first two are
    // applied in order, so the one from 45 wins, and next_ waits at the third.
    for (; next_ < entries_.size() && entries_[next_].frame <= frame; ++next_) {
        const Entry& entry = entries_[next_];
        if (entry.isKey) {
            // The loop's ++next_ still runs after continue, so a late key press is passed over for
            // good.
            if (entry.frame != frame) continue;
            state.keysPressed.set(static_cast<size_t>(entry.key));
            state.keysHeld.set(static_cast<size_t>(entry.key));
        } else {
            state.pointerDown = entry.down;
            if (entry.down) state.pointerPosition = entry.position;
        }
    }
}

}  // namespace engine
