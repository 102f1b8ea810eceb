#pragma once
// JSON text written straight into a string, without building a value tree first: for what is written
// while the game plays (analytics lines, the preferences file), where a tree would cost a heap
// allocation per key and value. The bytes are those Json::Dump writes for the same values in the
// same order (invalid UTF-8 replaced by U+FFFD, NaN and infinities as null), so files written either
// way read alike; once the string has room, writing allocates nothing.
//
//   std::string line;
//   engine::JsonWriter json(line);
//   json.BeginObject();
//   json.Key("event");
//   json.String("level_1_start");
//   json.EndObject();  // {"event":"level_1_start"}

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class JsonWriter {
public:
    /// Deepest nesting of objects the writer keeps track of.
    static constexpr int MAX_DEPTH = 64;

    /// Appends to `out` (kept by reference: it must outlive the writer). `indent` < 0: compact, as
    /// Json::Dump(value); otherwise that many spaces a level, as Json::Dump(value, indent).
    explicit JsonWriter(std::string& out, int indent = -1) : out_(out), indent_(indent) {}

    void BeginObject();
    void EndObject();
    /// The key of the next member of the object being written.
    void Key(std::string_view key);
    void String(std::string_view text);
    void Int(int64_t value);
    /// Finite numbers in the shortest form that reads back the same; NaN and infinities as null.
    void Double(double value);
    /// `json`, already JSON text of one value (compact), as the next value.
    void Raw(std::string_view json);

    /// Appends `text` as the inside of a JSON string (no quotes): escapes as Json::Dump does and
    /// replaces each ill-formed UTF-8 sequence by U+FFFD.
    static void AppendEscaped(std::string& out, std::string_view text);

private:
    void NewLine(int depth);

    std::string& out_;
    const int indent_;
    int depth_ = 0;
    /// Bit d: the object open at depth d + 1 has a member already.
    uint64_t hasMembers_ = 0;
};

}  // namespace engine
