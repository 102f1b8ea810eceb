#include "engine/content/Json.h"

namespace engine {

namespace {

/// Thrown from the parser's callback to stop it at the first array or object that is one too deep.
struct TooDeep {};

}  // namespace

template <class Value>
bool Json::Parse(std::string_view text, Value& out, std::string* error) {
    // The callback sees each array and object as it opens, at the depth of its parent; throwing there
    // stops the parse with nothing deeper built. Merely discarding the value (returning false) would
    // still walk the whole text, and a rejection after the parse would come after the damage.
    auto bound = [](int depth, typename Value::parse_event_t event, Value&) {
        if (depth >= MAX_DEPTH &&
            (event == Value::parse_event_t::object_start || event == Value::parse_event_t::array_start))
            throw TooDeep{};
        return true;
    };
    // The non-throwing parse gives no position; the throwing one is caught here and never escapes.
    try {
        out = Value::parse(text.begin(), text.end(), bound);
    } catch (const TooDeep&) {
        if (error) *error = "arrays and objects nested deeper than " + std::to_string(MAX_DEPTH) + " levels";
        return false;
    } catch (const typename Value::exception& e) {
        // what() starts with the library's "[json.exception.parse_error.101] " tag; the rest says where.
        std::string_view what = e.what();
        if (size_t tag = what.find("] "); tag != std::string_view::npos) what.remove_prefix(tag + 2);
        if (error) *error = std::string(what);
        return false;
    }
    return true;
}

template bool Json::Parse(std::string_view, nlohmann::json&, std::string*);
template bool Json::Parse(std::string_view, nlohmann::ordered_json&, std::string*);

bool Json::ParseObject(std::string_view text, JsonValue& out, std::string* error) {
    if (!Parse(text, out, error)) {
        if (error) *error = "not valid JSON: " + *error;
        return false;
    }
    if (!out.is_object()) {
        if (error) *error = "expected a JSON object";
        return false;
    }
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
