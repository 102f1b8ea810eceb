#pragma once
// How each kind of field value reads from JSON, writes to JSON and takes part in reference remapping.
// A type can be a reflected field when FieldTraits has a specialization for it:
//   bool, int (32-bit), float, double, std::string, Vector2, Vector3 ([x, y, z]),
//   Quaternion (Euler degrees [x, y, z], or {"x", "y", "z", "w"}), Color ([r, g, b(, a)] or "#RRGGBB(AA)"),
//   enums that declare their names (below), Handle<GameObject> and Handle<T> for any component T
//   ({"ref": "Panel/Text", "type"?: "TypeName"}, or null), TemplateRef (a resource name), MethodRef
//   ({"ref": path, "type"?: name, "method": name}), records (classes with a static Reflect), and
//   std::vector of any of these.
//
// An enum declares its names with a ReflectEnum overload in the enum's own namespace (found by
// argument-dependent lookup, so no registration is needed):
//   enum class Theme { Day, Night };
//   inline engine::EnumNames<Theme> ReflectEnum(Theme*) { return {{"Day", Theme::Day}, {"Night", Theme::Night}}; }
// Content gives an enum value as its name or as its integer value.
//
// Here the traits are declared only, so a header declaring fields needs no JSON header; their bodies,
// which are what each field of each type instantiates, are in FieldCode.h.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/content/MethodRef.h"
#include "engine/content/ReadContext.h"
#include "engine/content/TemplateRef.h"
#include "engine/content/Type.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

template <class T> class TypeInfo;
/// The registered Type of record V, registered on first use (defined in FieldCode.h).
template <class V> const Type& RecordTypeOf();

/// Names of an enum's values, as a ReflectEnum overload returns them.
template <class E> using EnumNames = std::vector<std::pair<std::string_view, E>>;

template <class E>
concept ReflectedEnum = std::is_enum_v<E> && requires(E* e) {
    { ReflectEnum(e) } -> std::convertible_to<EnumNames<E>>;
};

/// A plain class with `static void Reflect(TypeInfo<V>&)`: saved records, data assets, nested values.
template <class V>
concept ReflectedRecord = std::is_class_v<V> && !std::is_base_of_v<Component, V> && requires(TypeInfo<V>& info) {
    V::Reflect(info);
};

/// Why a number is refused by a field's range (TypeInfo::Field with a minimum and a maximum).
std::string FieldLimitMessage(double value, double min, double max);

template <class V> struct FieldTraits;  // no definition: V is not a field kind

/// Base of the traits of values that hold no references.
struct PlainFieldTraits {
    template <class V> static void Remap(V&, const ReferenceMap&) {}
};

template <> struct FieldTraits<bool> : PlainFieldTraits {
    static bool Read(const JsonValue& json, bool& out, ReadContext& context);
    static JsonValue Write(bool value);
};
template <> struct FieldTraits<int32_t> : PlainFieldTraits {
    static bool Read(const JsonValue& json, int32_t& out, ReadContext& context);
    static JsonValue Write(int32_t value);
};
template <> struct FieldTraits<float> : PlainFieldTraits {
    static bool Read(const JsonValue& json, float& out, ReadContext& context);
    /// The shortest decimal that reads back as the same float (0.1f is written as 0.1).
    static JsonValue Write(float value);
};
template <> struct FieldTraits<double> : PlainFieldTraits {
    static bool Read(const JsonValue& json, double& out, ReadContext& context);
    static JsonValue Write(double value);
};
template <> struct FieldTraits<std::string> : PlainFieldTraits {
    static bool Read(const JsonValue& json, std::string& out, ReadContext& context);
    static JsonValue Write(const std::string& value);
};
template <> struct FieldTraits<Vector2> : PlainFieldTraits {
    static bool Read(const JsonValue& json, Vector2& out, ReadContext& context);
    static JsonValue Write(Vector2 value);
};
template <> struct FieldTraits<Vector3> : PlainFieldTraits {
    static bool Read(const JsonValue& json, Vector3& out, ReadContext& context);
    static JsonValue Write(Vector3 value);
};
template <> struct FieldTraits<Quaternion> : PlainFieldTraits {
    static bool Read(const JsonValue& json, Quaternion& out, ReadContext& context);
    /// Euler degrees [x, y, z].
    static JsonValue Write(Quaternion value);
};
template <> struct FieldTraits<Color> : PlainFieldTraits {
    static bool Read(const JsonValue& json, Color& out, ReadContext& context);
    static JsonValue Write(Color value);
};
template <> struct FieldTraits<TemplateRef> : PlainFieldTraits {
    /// A resource name that must be safe and name an existing file; null or "" for none.
    static bool Read(const JsonValue& json, TemplateRef& out, ReadContext& context);
    static JsonValue Write(const TemplateRef& value);
};
template <> struct FieldTraits<MethodRef> {
    static bool Read(const JsonValue& json, MethodRef& out, ReadContext& context);
    /// Null: a method reference only means something inside its file.
    static JsonValue Write(const MethodRef&);
    static void Remap(MethodRef& value, const ReferenceMap& map);
};

// Non-template halves of the reference traits (FieldTraits.cpp).
/// Reads {"ref": path} (or null) to the object at the path.
bool ReadObjectReference(const JsonValue& json, ReadContext& context, GameObject*& out);
/// Reads {"ref": path, "type"?: name} (or null) to the first component at the path that `accepts`
/// (and, with "type", is of that registered type); `wanted` names the field's type in errors.
bool ReadComponentReference(const JsonValue& json, ReadContext& context, std::type_index wanted,
                            bool (*accepts)(const Component*), Component*& out);
/// The object registered for `id` in `map`, or nullptr.
Object* FindMapped(const ReferenceMap& map, ObjectId id);

template <class T> struct FieldTraits<Handle<T>> {
    static_assert(std::is_same_v<T, GameObject> || std::is_base_of_v<Component, T>,
                  "a reference field holds a Handle<GameObject> or a Handle to a Component type");

    static bool Read(const JsonValue& json, Handle<T>& out, ReadContext& context);
    /// Null: a reference only means something inside its file.
    static JsonValue Write(const Handle<T>&);
    static void Remap(Handle<T>& value, const ReferenceMap& map) {
        if (Object* copy = FindMapped(map, value.Id())) value = dynamic_cast<T*>(copy);
    }
    static bool Accepts(const Component* component) { return dynamic_cast<const T*>(component) != nullptr; }
};

// The enum and record traits are class templates of their own that the constrained specializations
// derive from: some compilers (Clang 14, the browser build's) refuse a member of a constrained partial
// specialization defined outside its class, which is where FieldCode.h defines them.
template <class E> struct EnumFieldTraits : PlainFieldTraits {
    static bool Read(const JsonValue& json, E& out, ReadContext& context);
    static JsonValue Write(E value);
};
template <class E>
    requires ReflectedEnum<E>
struct FieldTraits<E> : EnumFieldTraits<E> {};

template <class V> struct RecordFieldTraits {
    static bool Read(const JsonValue& json, V& out, ReadContext& context);
    static JsonValue Write(const V& value);
    static void Remap(V& value, const ReferenceMap& map) { RecordTypeOf<V>().RemapReferences(&value, map); }
};
template <class V>
    requires ReflectedRecord<V>
struct FieldTraits<V> : RecordFieldTraits<V> {};

template <class E> struct FieldTraits<std::vector<E>> {
    static bool Read(const JsonValue& json, std::vector<E>& out, ReadContext& context);
    static JsonValue Write(const std::vector<E>& value);
    static void Remap(std::vector<E>& value, const ReferenceMap& map) {
        if constexpr (!std::is_same_v<E, bool>)
            for (auto& item : value) FieldTraits<E>::Remap(item, map);
    }
};

}  // namespace engine
