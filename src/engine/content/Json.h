#pragma once
// The JSON serializer of records: a registered record's fields (see TypeInfo.h) as one JSON object,
// keys in declaration order. Saved profiles and shop state are stored this way.
//
// Reading matches keys to fields by name, skips unknown keys and leaves a field whose key is missing
// as it was; it never throws and logs nothing (callers decide what a failure means).

#include <string>
#include <string_view>
#include <type_traits>

#include "engine/content/FieldCode.h"
#include "engine/content/ReadContext.h"
#include "engine/content/TypeRegistry.h"

namespace engine {

class Json {
public:
    /// The record as a JSON object, keys in declaration order.
    template <class T> static JsonValue ToJsonValue(const T& record);
    /// The record as compact JSON text (no spaces), or indented by `indent` spaces when it is positive.
    template <class T> static std::string ToJson(const T& record, int indent = -1);

    /// A new record (fields at their defaults) with the fields the text gives. False, leaving `out`
    /// unchanged, when the text is not a JSON object or a value has the wrong kind.
    template <class T> static bool FromJson(std::string_view text, T& out, std::string* error = nullptr);
    /// Sets the fields the text gives on `target`; the others keep their values. False, leaving
    /// `target` unchanged, as FromJson.
    template <class T> static bool FromJsonOverwrite(std::string_view text, T& target, std::string* error = nullptr);

    /// Deepest nesting of arrays and objects that any JSON text may have. Every walk of a value
    /// (field reads, the template builder, dumps) recurses, so the bound keeps them off the end of the
    /// stack; the shipped files nest about 20 deep.
    static constexpr int MAX_DEPTH = 128;
    /// Parses one JSON value of any kind, refusing text nested deeper than MAX_DEPTH while it is read,
    /// before the deep part is built; never throws. Every JSON text the game reads comes through here.
    /// `error` gets the reason alone ("syntax error ... at line 1, column 3"); callers add the file.
    template <class Value> static bool Parse(std::string_view text, Value& out, std::string* error = nullptr);
    /// Parses text that must hold one JSON object, as Parse; the error starts "not valid JSON: ".
    static bool ParseObject(std::string_view text, JsonValue& out, std::string* error = nullptr);
    /// Parses the JSON object at the start of `text`; `rest` gets the text after it, leading blanks
    /// skipped (empty when the object is all there is). False when the text does not start with one.
    static bool ParseLeadingObject(std::string_view text, JsonValue& out, std::string_view& rest,
                                   std::string* error = nullptr);
    /// Compact (indent < 0) or indented text; invalid UTF-8 in strings is replaced, never thrown on.
    static std::string Dump(const JsonValue& value, int indent = -1);

private:
    static bool ReadRecord(const Type& type, std::string_view text, void* record, std::string* error);
};

template <class T>
JsonValue Json::ToJsonValue(const T& record) {
    static_assert(!std::is_base_of_v<Component, T>, "Json serialises records; components are content");
    return TypeRegistry::Get<T>().WriteFields(&record);
}

template <class T>
std::string Json::ToJson(const T& record, int indent) {
    return Dump(ToJsonValue(record), indent);
}

template <class T>
bool Json::FromJson(std::string_view text, T& out, std::string* error) {
    static_assert(!std::is_base_of_v<Component, T>, "Json serialises records; components are content");
    T record{};
    if (!ReadRecord(TypeRegistry::Get<T>(), text, &record, error)) return false;
    out = std::move(record);
    return true;
}

template <class T>
bool Json::FromJsonOverwrite(std::string_view text, T& target, std::string* error) {
    static_assert(!std::is_base_of_v<Component, T>, "Json serialises records; components are content");
    T record = target;
    if (!ReadRecord(TypeRegistry::Get<T>(), text, &record, error)) return false;
    target = std::move(record);
    return true;
}

}  // namespace engine
