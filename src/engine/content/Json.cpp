#include "engine/content/Json.h"

#include <sstream>

namespace engine {

namespace {

/// The library's own DOM builder, stopped at the first array or object one level too deep: nothing
/// deeper is built, and the parse ends there rather than walking the rest of the text. (The parse
/// callback could refuse values too, but it rescans each array on every value it closes, which makes a
/// long array quadratic.)
template <class Value>
class BoundedDomParser : public nlohmann::detail::json_sax_dom_parser<Value> {
    using Base = nlohmann::detail::json_sax_dom_parser<Value>;

public:
    explicit BoundedDomParser(Value& out) : Base(out, /*allow_exceptions=*/false) {}

    // The parser calls these by name on this type, so they stand in for the base's.
    bool start_object(std::size_t size) { return Enter() && Base::start_object(size); }
    bool start_array(std::size_t size) { return Enter() && Base::start_array(size); }
    bool end_object() {
        --depth_;
        return Base::end_object();
    }
    bool end_array() {
        --depth_;
        return Base::end_array();
    }
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& e) {
        // what() starts with the library's "[json.exception.parse_error.101] " tag; the rest says where.
        std::string_view what = e.what();
        if (size_t tag = what.find("] "); tag != std::string_view::npos) what.remove_prefix(tag + 2);
        error = what;
        return false;
    }

    std::string error;

private:
    bool Enter() {
        if (++depth_ <= Json::MAX_DEPTH) return true;
        error = "arrays and objects nested deeper than " + std::to_string(Json::MAX_DEPTH) + " levels";
        return false;
    }
    int depth_ = 0;
};

}  // namespace

template <class Value>
bool Json::Parse(std::string_view text, Value& out, std::string* error) {
    Value parsed;
    BoundedDomParser<Value> builder(parsed);
    if (!Value::sax_parse(text.begin(), text.end(), &builder)) {
        if (error) *error = builder.error;
        return false;
    }
    out = std::move(parsed);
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
