#include "engine/content/Json.h"

#include <sstream>

namespace engine {

bool Json::ParseObject(std::string_view text, JsonValue& out, std::string* error) {
    // The non-throwing parse gives no position; the throwing one is caught here and never escapes.
    try {
        out = JsonValue::parse(text.begin(), text.end());
    } catch (const JsonValue::exception& e) {
        // what() starts with the library's "[json.exception.parse_error.101] " tag; the rest says where.
        std::string_view what = e.what();
        if (size_t tag = what.find("] "); tag != std::string_view::npos) what.remove_prefix(tag + 2);
        if (error) *error = "not valid JSON: " + std::string(what);
        return false;
    }
    if (!out.is_object()) {
        if (error) *error = "expected a JSON object";
        return false;
    }
    return true;
}

bool Json::ParseLeadingObject(std::string_view text, JsonValue& out, std::string_view& rest, std::string* error) {
    // The stream form of the parser stops after the first value instead of requiring the end of the
    // input, and leaves the stream just past it.
    std::istringstream in{std::string(text)};
    JsonValue leading;
    try {
        in >> leading;
    } catch (const JsonValue::exception&) {
        return ParseObject(text, out, error);  // its error says where the text went wrong
    }
    std::streamoff end = in.tellg();
    if (end < 0) end = static_cast<std::streamoff>(text.size());
    // Through ParseObject, so the leading text is held to what every JSON read is held to.
    if (!ParseObject(text.substr(0, static_cast<size_t>(end)), out, error)) return false;
    rest = text.substr(static_cast<size_t>(end));
    const size_t first = rest.find_first_not_of(" \t\r\n");
    rest = first == std::string_view::npos ? std::string_view{} : rest.substr(first);
    return true;
}

std::string Json::Dump(const JsonValue& value, int indent) {
    return value.dump(indent, ' ', false, JsonValue::error_handler_t::replace);
}

bool Json::ReadRecord(const Type& type, std::string_view text, void* record, std::string* error) {
    JsonValue json;
    if (!ParseObject(text, json, error)) return false;
    ReadContext context(false);
    if (type.ReadFields(record, json, context)) return true;
    if (error) *error = context.Error();
    return false;
}

}  // namespace engine
