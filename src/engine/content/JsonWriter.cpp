#include "engine/content/JsonWriter.h"

#include <charconv>
#include <cmath>

// For its number formatting: Json::Dump writes doubles through it, so the bytes match.
#include <nlohmann/json.hpp>

namespace engine {

namespace {

constexpr char HEX[] = "0123456789abcdef";
constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";

/// Length of the well-formed UTF-8 sequence starting at `text[0]` (which is 0x80 or above), or 0;
/// `bad` gets how many bytes the ill-formed start takes: its lead byte alone when that can start no
/// sequence, else the bytes before the first one that breaks it (that byte may start the next one).
size_t Utf8Sequence(std::string_view text, size_t& bad) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    size_t length = 0;
    // The range the second byte must lie in: narrower after the leads of overlong forms (E0, F0),
    // surrogates (ED) and code points past U+10FFFF (F4).
    unsigned char low = 0x80, high = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        if (lead == 0xe0) low = 0xa0;
        if (lead == 0xed) high = 0x9f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        if (lead == 0xf0) low = 0x90;
        if (lead == 0xf4) high = 0x8f;
    }
    bad = 1;
    if (length == 0) return 0;
    for (size_t i = 1; i < length; ++i) {
        if (i >= text.size()) {
            bad = i;
            return 0;
        }
        const unsigned char b = byte(i);
        if (b < (i == 1 ? low : 0x80) || b > (i == 1 ? high : 0xbf)) {
            bad = i;
            return 0;
        }
    }
    return length;
}

}  // namespace

void JsonWriter::NewLine(int depth) {
    out_ += '\n';
    out_.append(static_cast<size_t>(depth * indent_), ' ');
}

void JsonWriter::BeginObject() {
    out_ += '{';
    if (depth_ < MAX_DEPTH) hasMembers_ &= ~(uint64_t{1} << depth_);
    ++depth_;
}

void JsonWriter::EndObject() {
    if (depth_ == 0) return;
    --depth_;
    const bool members = depth_ < MAX_DEPTH && (hasMembers_ >> depth_ & 1u);
    if (members && indent_ >= 0) NewLine(depth_);
    out_ += '}';
}

void JsonWriter::Key(std::string_view key) {
    const int open = depth_ - 1;
    const bool first = open < 0 || open >= MAX_DEPTH || !(hasMembers_ >> open & 1u);
    if (open >= 0 && open < MAX_DEPTH) hasMembers_ |= uint64_t{1} << open;
    if (!first) out_ += ',';
    if (indent_ >= 0) NewLine(depth_);
    out_ += '"';
    AppendEscaped(out_, key);
    out_ += indent_ >= 0 ? "\": " : "\":";
}

void JsonWriter::String(std::string_view text) {
    out_ += '"';
    AppendEscaped(out_, text);
    out_ += '"';
}

void JsonWriter::Int(int64_t value) {
    char text[24];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    out_.append(text, static_cast<size_t>(end - text));
}

void JsonWriter::Double(double value) {
    if (!std::isfinite(value)) {
        out_ += "null";
        return;
    }
    char text[64];
    char* end = nlohmann::detail::to_chars(text, text + sizeof text, value);
    out_.append(text, static_cast<size_t>(end - text));
}

void JsonWriter::Raw(std::string_view json) { out_ += json; }

void JsonWriter::AppendEscaped(std::string& out, std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            size_t bad = 0;
            if (const size_t n = Utf8Sequence(text.substr(i), bad)) {
                out.append(text.substr(i, n));
                i += n;
            } else {
                out += REPLACEMENT;
                i += bad;
            }
            continue;
        }
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            default:
                if (c < 0x20) {
                    const char escape[] = {'\\', 'u', '0', '0', HEX[c >> 4], HEX[c & 0x0f]};
                    out.append(escape, sizeof escape);
                } else {
                    out += static_cast<char>(c);
                }
        }
        ++i;
    }
}

}  // namespace engine
