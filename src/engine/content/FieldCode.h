/*
 * Turns the members a type names in its Reflect into field objects that read, write, copy and
 * remap them through a void pointer, and registers the type that holds them. Field wraps a member
 * in a MemberField, which hands the JSON to the FieldTraits of the member's type; Inherit wraps a
 * base's fields so the pointer is moved to the base first. The traits of lists and records call
 * the traits or the registered type of what they hold, so reading goes down through nested values,
 * and a false from any depth is passed back up.
 */
#pragma once
// What registering a type instantiates: the JSON reading and writing of each field kind, TypeInfo's
// Field and Inherit, and TypeRegistry's Register and Get. The files that register types (the
// *Types.cpp files) and the ones that read or write records include it; every other file sees the
// declarations alone, without nlohmann/json.hpp and without a reader instantiated per field.

#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/FieldTraits.h"
#include "engine/content/TypeInfo.h"
#include "engine/content/TypeRegistry.h"

namespace engine {

/// Whether V can be declared as a reflected field.
template <class V>
concept FieldKind = requires(const JsonValue& json, V& value, ReadContext& context, const ReferenceMap& map) {
    { FieldTraits<V>::Read(json, value, context) } -> std::same_as<bool>;
    { FieldTraits<V>::Write(value) } -> std::convertible_to<JsonValue>;
    FieldTraits<V>::Remap(value, map);
};

template <class T>
bool FieldTraits<Handle<T>>::Read(const JsonValue& json, Handle<T>& out, ReadContext& context) {
    // A GameObject is not looked up as a component, so it has its own reader. In both branches the
    // handle is assigned only after the reference was read, so a failure leaves it as it was.
    if constexpr (std::is_same_v<T, GameObject>) {
        GameObject* object = nullptr;
        if (!ReadObjectReference(json, context, object)) return false;
        out = object;
    } else {
        Component* component = nullptr;
        if (!ReadComponentReference(json, context, typeid(T), &Accepts, component)) return false;
        out = dynamic_cast<T*>(component);
    }
    return true;
}
template <class T>
JsonValue FieldTraits<Handle<T>>::Write(const Handle<T>&) {
    // The target is not looked at: a handle is written as null whatever it points to.
    return nullptr;
}

template <class E>
bool EnumFieldTraits<E>::Read(const JsonValue& json, E& out, ReadContext& context) {
    // The pointer is null and only its type matters: it picks the ReflectEnum overload of E.
    const EnumNames<E> names = ReflectEnum(static_cast<E*>(nullptr));
    for (const auto& [name, value] : names) {
        // A name must match exactly. A number must be an integer equal to a listed value: with Low
        // = 0 and High = 2, both "High" and 2 give High, while 1 and 2.0 are refused.
        if ((json.is_string() && json.get_ref<const std::string&>() == name) ||
            (json.is_number_integer() && json.get<int64_t>() == static_cast<int64_t>(value))) {
            out = value;
            return true;
        }
    }
    std::string expected = "expected one of";
    for (size_t i = 0; i < names.size(); ++i) expected += (i ? ", " : " ") + std::string(names[i].first);
    return context.Fail(expected + " (or its number)");
}
template <class E>
JsonValue EnumFieldTraits<E>::Write(E value) {
    // When two names share a value, the first one listed is written.
    for (const auto& [name, v] : ReflectEnum(static_cast<E*>(nullptr)))
        if (v == value) return std::string(name);
    return static_cast<int64_t>(value);
}

template <class V>
bool RecordFieldTraits<V>::Read(const JsonValue& json, V& out, ReadContext& context) {
    if (!json.is_object()) return context.Fail("expected an object");
    // Asking for V's type registers it if nothing has yet, so a nested record needs no
    // registration of its own.
    return RecordTypeOf<V>().ReadFields(&out, json, context);
}
template <class V>
JsonValue RecordFieldTraits<V>::Write(const V& value) {
    return RecordTypeOf<V>().WriteFields(&value);
}

template <class E>
bool FieldTraits<std::vector<E>>::Read(const JsonValue& json, std::vector<E>& out, ReadContext& context) {
    if (!json.is_array()) return context.Fail("expected an array");
    // Checked before anything is reserved, so an overlong list costs no memory for entries. Only
    // strict reads have the limit.
    if (context.IsStrict() && json.size() > ReadContext::MAX_LIST_ENTRIES)
        return context.Fail("a list of " + std::to_string(json.size()) + " entries is longer than " +
                            std::to_string(ReadContext::MAX_LIST_ENTRIES) + ", the most content may hold");
    // Into a new list, so a failure leaves the field as it was.
    std::vector<E> items;
    items.reserve(json.size());
    for (size_t i = 0; i < json.size(); ++i) {
        // The scope needs a name to live until the entry has been read; an unnamed one would end
        // on this line.
        auto scope = context.Enter(i);
        // Each entry starts from a fresh E, not from the one that stood at this index in the old
        // list.
        E item{};
        if (!FieldTraits<E>::Read(json[i], item, context)) return false;
        items.push_back(std::move(item));
    }
    out = std::move(items);
    return true;
}
template <class E>
JsonValue FieldTraits<std::vector<E>>::Write(const std::vector<E>& value) {
    // Started as an array, so an empty list is written as [] and can be read back; a default
    // JsonValue would be null, which Read refuses.
    JsonValue out = JsonValue::array();
    for (const auto& item : value) out.push_back(FieldTraits<E>::Write(item));
    return out;
}

namespace detail {

/// The numbers of a field value a Range bounds, handed one by one to `visit`.
template <class V, class F>
void ForEachRangedNumber(const V& value, F&& visit) {
    if constexpr (std::is_arithmetic_v<V> && !std::is_same_v<V, bool>) {
        visit(static_cast<double>(value));
    } else if constexpr (std::is_same_v<V, Vector2>) {
        visit(value.x), visit(value.y);
    } else if constexpr (std::is_same_v<V, Vector3>) {
        visit(value.x), visit(value.y), visit(value.z);
    } else {
        // Only lists get here, and lists of lists recurse until a number or vector is reached. The
        // branches must cover the same types as RangedKind.
        for (const auto& item : value) ForEachRangedNumber(item, visit);
    }
}

template <class V> inline constexpr bool RangedKind = std::is_arithmetic_v<V> && !std::is_same_v<V, bool>;
template <> inline constexpr bool RangedKind<Vector2> = true;
template <> inline constexpr bool RangedKind<Vector3> = true;
// A list is bounded if its entries are: a list of lists of float leads down to float and is true,
// a list of bool is false.
template <class E> inline constexpr bool RangedKind<std::vector<E>> = RangedKind<E>;

/// Fails the read when a number of `value` lies outside the field's range.
template <class V>
bool CheckRange(const FieldInfo& field, const V& value, ReadContext& context) {
    if constexpr (RangedKind<V>) {
        bool inside = true;
        double outside = 0;
        ForEachRangedNumber(value, [&](double number) {
            // Written as a negated "inside" test so that NaN, which fails every comparison, counts
            // as outside. Both limits are allowed. Only the first offender is kept: with a range
            // of 0 to 10, the list 3, 12, -1 reports 12. An empty list passes.
            if (inside && !(number >= field.RangeMin() && number <= field.RangeMax())) {
                inside = false;
                outside = number;
            }
        });
        if (!inside) return context.Fail(FieldLimitMessage(outside, field.RangeMin(), field.RangeMax()));
    }
    return true;
}

template <class T, class V>
class MemberField final : public FieldInfo {
public:
    MemberField(std::string name, V T::*member) : FieldInfo(std::move(name)), member_(member) {}

    bool Read(void* object, const JsonValue& value, ReadContext& context) const override {
        if (!HasRange()) return FieldTraits<V>::Read(value, At(object), context);
        // A ranged field is read into a copy and moved back only once the range holds, so a
        // refused number never reaches the object. The copy starts from the current value, for
        // kinds that read only part of themselves.
        V read = At(object);
        if (!FieldTraits<V>::Read(value, read, context) || !CheckRange(*this, read, context)) return false;
        At(object) = std::move(read);
        return true;
    }
    JsonValue Write(const void* object) const override {
        return FieldTraits<V>::Write(static_cast<const T*>(object)->*member_);
    }
    void Copy(void* destination, const void* source) const override {
        // Uses V's own assignment, so its rules apply: an EventHook copies its content listeners
        // and keeps the destination's code listeners.
        At(destination) = static_cast<const T*>(source)->*member_;
    }
    void RemapReferences(void* object, const ReferenceMap& map) const override {
        FieldTraits<V>::Remap(At(object), map);
    }

private:
    // The object must be exactly a T that was turned into a void pointer. The cast cannot adjust
    // the address, so a pointer to one of its bases would reach the wrong bytes.
    V& At(void* object) const { return static_cast<T*>(object)->*member_; }
    V T::*member_;
};

/// A field declared on base B, used through a pointer to derived T.
template <class T, class B>
class InheritedField final : public FieldInfo {
public:
    // The name is read before the pointer is moved from, because the base class is initialised
    // before the members. A range stays on the inner field, whose Read checks it.
    explicit InheritedField(std::unique_ptr<FieldInfo> inner) : FieldInfo(inner->GetName()), inner_(std::move(inner)) {}

    bool Read(void* object, const JsonValue& value, ReadContext& context) const override {
        return inner_->Read(Base(object), value, context);
    }
    JsonValue Write(const void* object) const override { return inner_->Write(Base(object)); }
    void Copy(void* destination, const void* source) const override { inner_->Copy(Base(destination), Base(source)); }
    void RemapReferences(void* object, const ReferenceMap& map) const override {
        inner_->RemapReferences(Base(object), map);
    }

private:
    // The step through T matters: going from T to B shifts the address when B is not at its start.
    // If T derives from a 16-byte A and then B, B may lie 16 bytes in, which a cast straight from
    // void would miss.
    static B* Base(void* object) { return static_cast<T*>(object); }
    static const B* Base(const void* object) { return static_cast<const T*>(object); }
    std::unique_ptr<FieldInfo> inner_;
};

}  // namespace detail

template <class T>
template <class V, class C>
TypeInfo<T>& TypeInfo<T>::Field(std::string name, V C::*member) {
    static_assert(std::is_base_of_v<C, T>, "Field needs a member of the reflected type or of one of its bases");
    static_assert(FieldKind<V>, "this field's type cannot be serialised (see FieldTraits.h for the kinds)");
    // An inherited member named through T still has the type of a pointer to a member of C, so it
    // is converted to one of T, which MemberField stores.
    AddField(std::make_unique<detail::MemberField<T, V>>(std::move(name), static_cast<V T::*>(member)));
    return *this;
}

template <class T>
template <class V, class C>
TypeInfo<T>& TypeInfo<T>::Field(std::string name, V C::*member, double min, double max) {
    static_assert(std::is_base_of_v<C, T>, "Field needs a member of the reflected type or of one of its bases");
    static_assert(detail::RangedKind<V>, "a range bounds numbers, vectors and lists of them");
    auto field = std::make_unique<detail::MemberField<T, V>>(std::move(name), static_cast<V T::*>(member));
    // Set before AddField, which takes the field over and leaves this pointer null.
    field->SetRange(min, max);
    AddField(std::move(field));
    return *this;
}

template <class T>
template <class B>
TypeInfo<T>& TypeInfo<T>::Inherit() {
    static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>, "Inherit<B> needs a base class of T");
    // A temporary that collects what B declares; it is never registered, so it has no name. If B
    // inherits in turn, its fields arrive already wrapped and are wrapped once more, one pointer
    // step per level.
    TypeInfo<B> base("");
    B::Reflect(base);
    for (auto& field : base.TakeFields()) AddField(std::make_unique<detail::InheritedField<T, B>>(std::move(field)));
    for (const MethodInfo& method : base.GetMethods()) {
        // Copied into the lambda because `base`, which owns the method, is gone when this function
        // returns.
        auto call = method.call;
        AddMethod({method.name, method.argumentIndex, [call](void* object, const MethodArg& argument) {
                       call(static_cast<B*>(static_cast<T*>(object)), argument);
                   }});
    }
    return *this;
}

template <class T>
bool TypeRegistry::Register(std::string name) {
    // A type is registered once: a later call changes nothing and only tells whether the existing
    // entry goes by this name.
    if (const Type* existing = Find(std::type_index(typeid(T)))) return IsRegisteredAs(*existing, name);
    auto info = std::make_unique<TypeInfo<T>>(name.empty() ? NameOf(std::type_index(typeid(T))) : std::move(name));
    if constexpr (requires(TypeInfo<T>& t) { T::Reflect(t); }) {
        T::Reflect(*info);
    } else {
        // A Reflect inherited from a base takes the base's TypeInfo, so the test above does not
        // match it. Without this check T would be registered with no fields at all; a type with no
        // Reflect anywhere is accepted that way.
        static_assert(!requires { &T::Reflect; },
                      "T inherits a Reflect for its base: declare static void Reflect(TypeInfo<T>&) in T and start it "
                      "with t.Inherit<Base>()");
    }
    // Added last, when Reflect has filled it in.
    return Add(std::move(info));
}

template <class T>
const Type& TypeRegistry::Get() {
    if (const Type* type = Find(std::type_index(typeid(T)))) return *type;
    std::string name = NameOf(std::type_index(typeid(T)));
    // A nested record whose class name another type took is only ever found by its C++ type.
    Register<T>(Find(name) ? std::string(typeid(T).name()) : name);
    // Looked up again because Register returns only a bool.
    return *Find(std::type_index(typeid(T)));
}

template <class V> const Type& RecordTypeOf() { return TypeRegistry::Get<V>(); }

}  // namespace engine

#define ENGINE_REGISTRATION_CONCAT2(a, b) a##b
#define ENGINE_REGISTRATION_CONCAT(a, b) ENGINE_REGISTRATION_CONCAT2(a, b)

/// Registers a component type at static initialisation (see TypeRegistry.h on static libraries).
#define ENGINE_REGISTER_COMPONENT(T)                                                                         \
    static_assert(std::is_base_of_v<::engine::Component, T>, #T " is not a Component; use ENGINE_REGISTER_TYPE"); \
    [[maybe_unused]] static const bool ENGINE_REGISTRATION_CONCAT(engineTypeRegistered_, __LINE__) =          \
        ::engine::TypeRegistry::Register<T>()

/// Registers a record type (saved record, data asset) at static initialisation.
#define ENGINE_REGISTER_TYPE(T)                                                                     \
    [[maybe_unused]] static const bool ENGINE_REGISTRATION_CONCAT(engineTypeRegistered_, __LINE__) = \
        ::engine::TypeRegistry::Register<T>()
