#pragma once
// The builder a type's static Reflect fills in: its serialised fields and content-bound methods,
// declared once, in the order content and saved records list them.
//
//   struct Gate : engine::Component {
//       std::string calculation = "+10";
//       engine::Handle<engine::Transform> target;
//       void OnClicked();
//       static void Reflect(engine::TypeInfo<Gate>& t) {
//           t.Field("calculation", &Gate::calculation).Field("target", &Gate::target).Method("OnClicked", &Gate::OnClicked);
//       }
//   };
//
// A type derived from another reflected type starts its Reflect with t.Inherit<Base>().

#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>

#include "engine/content/FieldTraits.h"
#include "engine/content/Type.h"
#include "engine/core/Component.h"

namespace engine {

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
        for (const auto& item : value) ForEachRangedNumber(item, visit);
    }
}

template <class V> inline constexpr bool RangedKind = std::is_arithmetic_v<V> && !std::is_same_v<V, bool>;
template <> inline constexpr bool RangedKind<Vector2> = true;
template <> inline constexpr bool RangedKind<Vector3> = true;
template <class E> inline constexpr bool RangedKind<std::vector<E>> = RangedKind<E>;

/// Fails the read when a number of `value` lies outside the field's range.
template <class V>
bool CheckRange(const FieldInfo& field, const V& value, ReadContext& context) {
    if constexpr (RangedKind<V>) {
        bool inside = true;
        double outside = 0;
        ForEachRangedNumber(value, [&](double number) {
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
        V read = At(object);
        if (!FieldTraits<V>::Read(value, read, context) || !CheckRange(*this, read, context)) return false;
        At(object) = std::move(read);
        return true;
    }
    JsonValue Write(const void* object) const override {
        return FieldTraits<V>::Write(static_cast<const T*>(object)->*member_);
    }
    void Copy(void* destination, const void* source) const override {
        At(destination) = static_cast<const T*>(source)->*member_;
    }
    void RemapReferences(void* object, const ReferenceMap& map) const override {
        FieldTraits<V>::Remap(At(object), map);
    }

private:
    V& At(void* object) const { return static_cast<T*>(object)->*member_; }
    V T::*member_;
};

/// A field declared on base B, used through a pointer to derived T.
template <class T, class B>
class InheritedField final : public FieldInfo {
public:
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
    static B* Base(void* object) { return static_cast<T*>(object); }
    static const B* Base(const void* object) { return static_cast<const T*>(object); }
    std::unique_ptr<FieldInfo> inner_;
};

}  // namespace detail

template <class T>
class TypeInfo final : public Type {
public:
    explicit TypeInfo(std::string name) : Type(std::move(name), std::type_index(typeid(T))) {
        if constexpr (std::is_base_of_v<Component, T>) {
            isComponent_ = true;
            fromComponent_ = [](Component* c) -> void* { return static_cast<T*>(c); };
            // An abstract base is only reflected for its derived types (Inherit) and makes no objects.
            if constexpr (!std::is_abstract_v<T>) {
                static_assert(std::is_default_constructible_v<T>, "a registered component needs a default constructor");
                createComponent_ = [] {
                    auto component = std::make_unique<T>();
                    Component::SetHookMask(*component);
                    return std::unique_ptr<Component>(std::move(component));
                };
            }
        } else if constexpr (!std::is_abstract_v<T>) {
            static_assert(std::is_default_constructible_v<T> && std::is_copy_assignable_v<T>,
                          "a registered record needs a default constructor and copy assignment");
            createRecord_ = [] { return std::static_pointer_cast<void>(std::make_shared<T>()); };
        }
    }

    /// Declares a serialised field; its name is the key in content and saved records.
    template <class V, class C>
    TypeInfo& Field(std::string name, V C::*member) {
        static_assert(std::is_base_of_v<C, T>, "Field needs a member of the reflected type or of one of its bases");
        static_assert(FieldKind<V>, "this field's type cannot be serialised (see FieldTraits.h for the kinds)");
        AddField(std::make_unique<detail::MemberField<T, V>>(std::move(name), static_cast<V T::*>(member)));
        return *this;
    }

    /// Bounds the numbers of the field declared last (a count, a size, a length, each point of a list):
    /// content asking for more fails at load with the path and the range. For fields whose value
    /// makes the game allocate or build geometry; docs/levels.md lists them.
    template <class V, class C>
    TypeInfo& Field(std::string name, V C::*member, double min, double max) {
        static_assert(std::is_base_of_v<C, T>, "Field needs a member of the reflected type or of one of its bases");
        static_assert(detail::RangedKind<V>, "a range bounds numbers, vectors and lists of them");
        auto field = std::make_unique<detail::MemberField<T, V>>(std::move(name), static_cast<V T::*>(member));
        field->SetRange(min, max);
        AddField(std::move(field));
        return *this;
    }

    /// A check over the fields together, run after every read of them (content and overrides alike):
    /// it returns what is wrong, or an empty string. For limits no one field can hold, such as the
    /// length a list of points adds up to.
    TypeInfo& Check(std::string (*check)(const T&)) {
        AddCheck([check](const void* object) { return check(*static_cast<const T*>(object)); });
        return *this;
    }

    /// Declares a method content can call by name (button handlers, event-hook listeners).
    TypeInfo& Method(std::string name, void (T::*method)()) {
        return AddMethodOf(std::move(name), 0, [method](T& t, const MethodArg&) { (t.*method)(); });
    }
    TypeInfo& Method(std::string name, void (T::*method)(int)) {
        return AddMethodOf(std::move(name), 1, [method](T& t, const MethodArg& a) { (t.*method)(std::get<int>(a)); });
    }
    TypeInfo& Method(std::string name, void (T::*method)(float)) {
        return AddMethodOf(std::move(name), 2,
                           [method](T& t, const MethodArg& a) { (t.*method)(std::get<float>(a)); });
    }
    TypeInfo& Method(std::string name, void (T::*method)(const std::string&)) {
        return AddMethodOf(std::move(name), 3,
                           [method](T& t, const MethodArg& a) { (t.*method)(std::get<std::string>(a)); });
    }

    /// Takes every field and method that base B's Reflect declares, in front of T's own.
    template <class B>
    TypeInfo& Inherit() {
        static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>, "Inherit<B> needs a base class of T");
        TypeInfo<B> base("");
        B::Reflect(base);
        for (auto& field : base.TakeFields()) AddField(std::make_unique<detail::InheritedField<T, B>>(std::move(field)));
        for (const MethodInfo& method : base.GetMethods()) {
            auto call = method.call;
            AddMethod({method.name, method.argumentIndex, [call](void* object, const MethodArg& argument) {
                           call(static_cast<B*>(static_cast<T*>(object)), argument);
                       }});
        }
        return *this;
    }

private:
    template <class> friend class TypeInfo;

    template <class F>
    TypeInfo& AddMethodOf(std::string name, size_t argumentIndex, F call) {
        AddMethod({std::move(name), argumentIndex,
                   [call](void* object, const MethodArg& argument) { call(*static_cast<T*>(object), argument); }});
        return *this;
    }
};

}  // namespace engine
