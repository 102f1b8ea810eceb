/*
 * Converts single field values between JSON and C++, for numbers, strings, vectors, rotations,
 * colours, template names and references. A Read here checks the JSON's kind, then its range, and
 * assigns to `out` at the end, so a failed read records its message in the ReadContext and leaves
 * the field as it was. The two reference readers differ: they clear `out` to null first, and their
 * callers must go by the returned bool. References go through ResolveRef to an object, then
 * through ReadTypeKey and PickComponent to a component on it. FindMapped serves the later step
 * that points references at mapped objects.
 */
#include "engine/content/FieldTraits.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/content/FieldCode.h"
#include "engine/content/Resources.h"
#include "engine/content/TypeRegistry.h"

namespace engine {

namespace {

/// False for a non-number and for one beyond the float range: narrowing that is undefined, and in
/// practice gives an infinity, which the writer turns into null, so a saved record would not read back.
bool ReadNumber(const JsonValue& json, float& out) {
    if (!json.is_number()) return false;
    const double value = json.get<double>();
    // Halfway between the largest float and 2^128: anything below rounds to a finite float (the written
    // text of the largest float, 3.4028235e38, is a little above it as a double and must still read).
    constexpr double kBeyondFloat = 0x1.ffffffp+127;
    // Strictly below, because the halfway value itself would round up to infinity. The negated
    // form also refuses a NaN, for which a comparison is false.
    if (!(std::abs(value) < kBeyondFloat)) return false;
    out = static_cast<float>(value);
    return true;
}

/// Reads an array of `min` to `max` numbers into `out`; the rest of `out` is left alone.
bool ReadFloats(const JsonValue& json, float* out, size_t min, size_t max) {
    // `max` must not exceed 4, the size of `values`; the callers pass at most that.
    if (!json.is_array() || json.size() < min || json.size() > max) return false;
    float values[4];
    // Converts the whole array before touching `out`, so [1, 2, "x"] fails with `out` unchanged
    // rather than half overwritten.
    for (size_t i = 0; i < json.size(); ++i)
        if (!ReadNumber(json[i], values[i])) return false;
    for (size_t i = 0; i < json.size(); ++i) out[i] = values[i];
    return true;
}

/// In content, fails on the first of `count` numbers beyond ReadContext::MAX_MAGNITUDE: near the float
/// limit, sums and products overflow to infinities the physics and the meshes cannot take.
template <class Number>
bool WithinContentBound(const Number* values, size_t count, ReadContext& context) {
    // The bound holds for strict contexts alone; other reads take whatever the field's own type
    // can hold.
    if (!context.IsStrict()) return true;
    for (size_t i = 0; i < count; ++i) {
        // Written as "within, so go on" so that a NaN falls through to the failure instead of
        // passing.
        if (std::abs(values[i]) <= ReadContext::MAX_MAGNITUDE) continue;
        char shown[32];
        std::snprintf(shown, sizeof shown, "%g", static_cast<double>(values[i]));
        return context.Fail(std::string(shown) + " is beyond \u00b1" + std::to_string(int(ReadContext::MAX_MAGNITUDE)) +
                            ", the bound of every number in content");
    }
    return true;
}

/// A reference path as messages show it.
std::string Quoted(const std::string& path) { return path.empty() || path == "." ? "the root" : "'" + path + "'"; }

/// The object named by {"ref": path}; fails when the value has no "ref" string or nothing is there.
GameObject* ResolveRef(const JsonValue& json, ReadContext& context, std::string& path) {
    // Callers have already made sure that `json` is an object, and have turned a null into their
    // own empty result.
    auto ref = json.find("ref");
    if (ref == json.end() || !ref->is_string()) {
        context.Fail("expected a reference {\"ref\": \"path/inside/the/file\"} or null");
        return nullptr;
    }
    // A context without a resolver has no file objects to look in, so a reference is refused here
    // before the empty function could be called.
    if (!context.resolvePath) {
        context.Fail("references can only be read from templates and scenes");
        return nullptr;
    }
    // Handed back to the caller as well, which quotes it in later messages about components
    // missing at that path.
    path = ref->get<std::string>();
    GameObject* object = context.resolvePath(path);
    if (!object) {
        auto scope = context.Enter("ref");
        context.Fail("no object at " + Quoted(path));
    }
    return object;
}

/// Reads the optional "type" of a reference: nullptr in `type` when absent; false when it names no component type.
bool ReadTypeKey(const JsonValue& json, ReadContext& context, const Type*& type) {
    // Cleared first, so a caller can tell "no type asked for" (true with nullptr) from a failed
    // lookup (false).
    type = nullptr;
    auto it = json.find("type");
    if (it == json.end()) return true;
    auto scope = context.Enter("type");
    if (!it->is_string()) return context.Fail("expected a type name");
    type = TypeRegistry::Find(it->get<std::string>());
    // A registered type that is not a component, such as a record, is refused with the same
    // message as an unknown name.
    if (!type || !type->IsComponent()) return context.Fail("unknown component type '" + it->get<std::string>() + "'");
    return true;
}

/// The first component of `object` that `accepts` and, when `type` is set, is of exactly that type.
template <class Accepts>
Component* PickComponent(GameObject& object, const Type* type, Accepts&& accepts) {
    // Component order on the object decides between several matches: the first one wins.
    for (size_t i = 0; i < object.GetComponentCount(); ++i) {
        Component* c = object.GetComponentAt(i);
        // Compares the dynamic type for equality, so a component of a class derived from `type` is
        // skipped. Without `type`, `accepts` alone decides.
        if (type && std::type_index(typeid(*c)) != type->GetTypeIndex()) continue;
        if (accepts(c)) return c;
    }
    return nullptr;
}

}  // namespace

std::string FieldLimitMessage(double value, double min, double max) {
    // Large enough for the fixed text of about 42 characters plus three %g numbers of at most 13
    // each, such as -1.23457e-308.
    char text[96];
    std::snprintf(text, sizeof text, "%g is outside %g..%g, the range this field takes", value, min, max);
    return text;
}

bool FieldTraits<bool>::Read(const JsonValue& json, bool& out, ReadContext& context) {
    if (!json.is_boolean()) return context.Fail("expected true or false");
    out = json.get<bool>();
    return true;
}

JsonValue FieldTraits<bool>::Write(bool value) { return value; }

// Accepts a number whose value is whole and fits 32 bits, whichever of the parser's three number
// kinds holds it. A value that fails its branch's range check drops to the shared failure at the
// end: 3000000000 is above 2147483647 and is refused, never wrapped.
bool FieldTraits<int32_t>::Read(const JsonValue& json, int32_t& out, ReadContext& context) {
    constexpr int64_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    // Tested before the integer branch because is_number_integer is true for unsigned values too.
    // Read as int64_t, 18446744073709551615 would become -1 and pass the range check.
    if (json.is_number_unsigned()) {
        uint64_t v = json.get<uint64_t>();
        if (v <= static_cast<uint64_t>(hi)) {
            out = static_cast<int32_t>(v);
            return true;
        }
    } else if (json.is_number_integer()) {
        int64_t v = json.get<int64_t>();
        if (v >= lo && v <= hi) {
            out = static_cast<int32_t>(v);
            return true;
        }
    } else if (json.is_number_float()) {
        // 3.0 is accepted: hand-written or converted files do not always keep integers integral.
        double v = json.get<double>();
        // The range is checked before the cast, since casting a double beyond int32_t is
        // undefined. Both limits are exact as doubles. 3.5 fails because trunc gives 3, and 1e10
        // is whole but too large.
        if (std::trunc(v) == v && v >= static_cast<double>(lo) && v <= static_cast<double>(hi)) {
            out = static_cast<int32_t>(v);
            return true;
        }
    }
    return context.Fail("expected a whole number (32-bit)");
}

JsonValue FieldTraits<int32_t>::Write(int32_t value) { return value; }

bool FieldTraits<float>::Read(const JsonValue& json, float& out, ReadContext& context) {
    float value = 0;
    if (!ReadNumber(json, value))
        return context.Fail(json.is_number() ? "expected a number within the float range (about ±3.4e38)"
                                             : "expected a number");
    if (!WithinContentBound(&value, 1, context)) return false;
    out = value;
    return true;
}

JsonValue FieldTraits<float>::Write(float value) {
    if (!std::isfinite(value)) return nullptr;
    // The JSON writer prints doubles; widening 0.1f would print 0.10000000149011612. The shortest
    // decimal of the float, read back as a double, prints as that decimal and still narrows to value.
    char buffer[32];
    // Without a format or precision, to_chars gives the fewest digits that identify this float.
    // The longest results, such as -3.4028235e+38, fit the buffer easily, so the error code is not
    // looked at.
    auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    double shortest = 0;
    std::from_chars(buffer, written.ptr, shortest);
    return shortest;
}

bool FieldTraits<double>::Read(const JsonValue& json, double& out, ReadContext& context) {
    // Nothing is narrowed here, so the float limit of ReadNumber does not apply: 1e300 is refused
    // in a strict context by the content bound, and accepted otherwise.
    if (!json.is_number()) return context.Fail("expected a number");
    const double value = json.get<double>();
    if (!WithinContentBound(&value, 1, context)) return false;
    out = value;
    return true;
}

JsonValue FieldTraits<double>::Write(double value) {
    if (!std::isfinite(value)) return nullptr;
    return value;
}

bool FieldTraits<std::string>::Read(const JsonValue& json, std::string& out, ReadContext& context) {
    if (!json.is_string()) return context.Fail("expected a string");
    const std::string& text = json.get_ref<const std::string&>();
    // The limit counts bytes, not characters, so text outside ASCII reaches it with fewer
    // characters.
    if (context.IsStrict() && text.size() > ReadContext::MAX_TEXT_BYTES)
        return context.Fail("a string of " + std::to_string(text.size()) + " bytes is longer than " +
                            std::to_string(ReadContext::MAX_TEXT_BYTES) + ", the most content may hold");
    out = text;
    return true;
}

JsonValue FieldTraits<std::string>::Write(const std::string& value) { return value; }

bool FieldTraits<Vector2>::Read(const JsonValue& json, Vector2& out, ReadContext& context) {
    float v[2] = {out.x, out.y};
    if (!ReadFloats(json, v, 2, 2)) return context.Fail("expected [x, y]");
    if (!WithinContentBound(v, 2, context)) return false;
    out = {v[0], v[1]};
    return true;
}

JsonValue FieldTraits<Vector2>::Write(Vector2 value) {
    return JsonValue::array({FieldTraits<float>::Write(value.x), FieldTraits<float>::Write(value.y)});
}

bool FieldTraits<Vector3>::Read(const JsonValue& json, Vector3& out, ReadContext& context) {
    float v[3] = {out.x, out.y, out.z};
    if (!ReadFloats(json, v, 3, 3)) return context.Fail("expected [x, y, z]");
    if (!WithinContentBound(v, 3, context)) return false;
    out = {v[0], v[1], v[2]};
    return true;
}

JsonValue FieldTraits<Vector3>::Write(Vector3 value) {
    return JsonValue::array(
        {FieldTraits<float>::Write(value.x), FieldTraits<float>::Write(value.y), FieldTraits<float>::Write(value.z)});
}

// Takes two forms: an object is a raw quaternion, normalised on reading, and an array is Euler
// degrees. Write produces the Euler form.
bool FieldTraits<Quaternion>::Read(const JsonValue& json, Quaternion& out, ReadContext& context) {
    const char* expected = "expected Euler degrees [x, y, z] or {\"x\": .., \"y\": .., \"z\": .., \"w\": ..}";
    if (json.is_object()) {
        float q[4];
        const char* keys[4] = {"x", "y", "z", "w"};
        // Exactly four members, with the four lookups below all succeeding, means there is no room
        // for an unknown key.
        if (json.size() != 4) return context.Fail(expected);
        for (int i = 0; i < 4; ++i) {
            auto it = json.find(keys[i]);
            if (it == json.end() || !ReadNumber(*it, q[i])) return context.Fail(expected);
        }
        if (!WithinContentBound(q, 4, context)) return false;
        Quaternion read{q[0], q[1], q[2], q[3]};
        // Dot with itself is the squared length, so this refuses lengths below about 1e-6, which
        // have no usable direction to normalise. {0, 0, 0, 2} has squared length 4 and becomes {0,
        // 0, 0, 1}.
        if (Quaternion::Dot(read, read) < 1e-12f) return context.Fail("a rotation quaternion cannot be zero");
        out = read.Normalized();
        return true;
    }
    float e[3];
    if (!ReadFloats(json, e, 3, 3)) return context.Fail(expected);
    if (!WithinContentBound(e, 3, context)) return false;
    out = Quaternion::Euler(e[0], e[1], e[2]);
    return true;
}

JsonValue FieldTraits<Quaternion>::Write(Quaternion value) { return FieldTraits<Vector3>::Write(value.EulerAngles()); }

bool FieldTraits<Color>::Read(const JsonValue& json, Color& out, ReadContext& context) {
    const char* expected = "expected a colour [r, g, b], [r, g, b, a] or \"#RRGGBB\" / \"#RRGGBBAA\"";
    if (json.is_string()) {
        std::optional<Color> color = Color::FromHex(json.get_ref<const std::string&>());
        if (!color) return context.Fail(expected);
        out = *color;
        return true;
    }
    // Alpha starts at 1 and ReadFloats leaves it alone when the array has three numbers: [1, 0, 0]
    // reads as (1, 0, 0, 1).
    float c[4] = {0, 0, 0, 1};
    if (!ReadFloats(json, c, 3, 4)) return context.Fail(expected);
    if (!WithinContentBound(c, 4, context)) return false;
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

JsonValue FieldTraits<Color>::Write(Color value) {
    return JsonValue::array({FieldTraits<float>::Write(value.r), FieldTraits<float>::Write(value.g),
                             FieldTraits<float>::Write(value.b), FieldTraits<float>::Write(value.a)});
}

bool FieldTraits<TemplateRef>::Read(const JsonValue& json, TemplateRef& out, ReadContext& context) {
    // Both forms of "none" are handled before the string check. Write gives the bare name, so an
    // empty reference is written as "" and comes back through here.
    if (json.is_null() || (json.is_string() && json.get_ref<const std::string&>().empty())) {
        out = TemplateRef();
        return true;
    }
    if (!json.is_string()) return context.Fail("expected a template name");
    const std::string& name = json.get_ref<const std::string&>();
    std::string why;
    std::filesystem::path path;
    // Two separate failures: Locate refuses the name itself and says why, while a name it accepts
    // may still have no file behind it.
    if (!Resources::Locate(name, ".json", path, why))
        return context.Fail("template name '" + name + "' rejected: " + why);
    // With an error_code, is_regular_file reports a file system error as false instead of
    // throwing, so it ends as "not found".
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return context.Fail("template '" + name + "' not found");
    out = TemplateRef(name);
    return true;
}

JsonValue FieldTraits<TemplateRef>::Write(const TemplateRef& value) { return value.name; }

// Resolves a listener in order: keys, method name, object, optional type, component, then
// argument. Each step relies on the one before, and `out` is assigned once they have all passed.
// Null clears the listener.
bool FieldTraits<MethodRef>::Read(const JsonValue& json, MethodRef& out, ReadContext& context) {
    if (json.is_null()) {
        out = MethodRef();
        return true;
    }
    if (!json.is_object()) return context.Fail("expected a listener {\"ref\": path, \"method\": name}");
    if (!context.CheckKeys(json, {"ref", "type", "method", "argument"})) return false;
    auto method = json.find("method");
    if (method == json.end() || !method->is_string() || method->get_ref<const std::string&>().empty())
        return context.Fail("expected a listener {\"ref\": path, \"method\": name}");
    std::string path;
    GameObject* object = ResolveRef(json, context, path);
    if (!object) return false;
    const std::string& name = method->get_ref<const std::string&>();
    const Type* type = nullptr;
    if (!ReadTypeKey(json, context, type)) return false;
    // Checked before looking for a component, so a misspelt method is reported as such and not as
    // a missing component.
    if (type && !type->FindMethod(name)) {
        auto scope = context.Enter("method");
        return context.Fail(type->GetName() + " has no method '" + name + "'");
    }
    // Without "type", the first component whose type has the method is the target.
    Component* target = PickComponent(*object, type, [&name](const Component* c) {
        // Looks up the component's dynamic type; one that is not registered has no known methods
        // and is passed over.
        const Type* t = TypeRegistry::Find(std::type_index(typeid(*c)));
        return t && t->FindMethod(name);
    });
    if (!target)
        return context.Fail(type ? "no " + type->GetName() + " component on " + Quoted(path)
                                 : "no component on " + Quoted(path) + " has a method '" + name + "'");
    MethodArg argument;
    // An absent or null argument leaves `argument` default-constructed.
    if (auto given = json.find("argument"); given != json.end() && !given->is_null()) {
        auto scope = context.Enter("argument");
        const Type* targetType = TypeRegistry::Find(std::type_index(typeid(*target)));
        const MethodInfo* info = targetType ? targetType->FindMethod(name) : nullptr;
        // argumentIndex picks the JSON kind accepted below: 1 an int, 2 a float, 3 a string, and
        // otherwise a given argument is refused. A float method takes 3 as well as 3.5, but an int
        // method refuses 3.0, unlike an int field.
        const size_t takes = info ? info->argumentIndex : 0;
        if (takes == 1 && given->is_number_integer())
            argument = given->get<int>();
        else if (takes == 2 && given->is_number())
            argument = given->get<float>();
        else if (takes == 3 && given->is_string())
            argument = given->get<std::string>();
        else
            return context.Fail("'" + name + "' takes " +
                                (takes == 1 ? std::string("an int") : takes == 2 ? std::string("a float")
                                                                      : takes == 3 ? std::string("a string")
                                                                                   : std::string("no argument")));
    }
    out.target = target;
    out.method = name;
    out.argument = std::move(argument);
    return true;
}

JsonValue FieldTraits<MethodRef>::Write(const MethodRef&) { return nullptr; }

void FieldTraits<MethodRef>::Remap(MethodRef& value, const ReferenceMap& map) {
    // The target is the one reference held; the method name and the argument stay valid for the
    // mapped component.
    FieldTraits<Handle<Component>>::Remap(value.target, map);
}

// Null JSON succeeds with `out` null, while a path that leads nowhere fails with `out` null, after
// ResolveRef has recorded the message.
bool ReadObjectReference(const JsonValue& json, ReadContext& context, GameObject*& out) {
    out = nullptr;
    if (json.is_null()) return true;
    if (!json.is_object()) return context.Fail("expected a reference {\"ref\": \"path/inside/the/file\"} or null");
    if (!context.CheckKeys(json, {"ref"})) return false;
    std::string path;
    out = ResolveRef(json, context, path);
    return out != nullptr;
}

bool ReadComponentReference(const JsonValue& json, ReadContext& context, std::type_index wanted,
                            bool (*accepts)(const Component*), Component*& out) {
    out = nullptr;
    if (json.is_null()) return true;
    if (!json.is_object()) return context.Fail("expected a reference {\"ref\": \"path/inside/the/file\"} or null");
    if (!context.CheckKeys(json, {"ref", "type"})) return false;
    std::string path;
    GameObject* object = ResolveRef(json, context, path);
    if (!object) return false;
    const Type* type = nullptr;
    if (!ReadTypeKey(json, context, type)) return false;
    // `accepts` keeps the result usable by the field, and "type" narrows the choice. With two
    // components that both fit the field's type on one object, "type" can select the second;
    // without it the first is taken.
    out = PickComponent(*object, type, accepts);
    if (out) return true;
    std::string wantedName = TypeRegistry::NameOf(wanted);
    // Names both types when they differ, since the component must satisfy the requested type and
    // the field's own.
    if (type && type->GetName() != wantedName)
        return context.Fail("no " + type->GetName() + " component (as " + wantedName + ") on " + Quoted(path));
    return context.Fail("no " + wantedName + " component on " + Quoted(path));
}

Object* FindMapped(const ReferenceMap& map, ObjectId id) {
    // An unset id never reaches the map. Handle's Remap takes nullptr as "not mapped" and keeps
    // its value, so references to objects outside the map stay as they are.
    if (!id) return nullptr;
    auto it = map.find(id.Value());
    return it == map.end() ? nullptr : it->second;
}

}  // namespace engine
