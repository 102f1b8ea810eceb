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
//
// Field and Inherit are declared here and defined in FieldCode.h: a Reflect body in a header then
// only names its fields, and the JSON code each field needs is instantiated in the one file that
// registers the type.

#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>

#include "engine/content/FieldTraits.h"
#include "engine/content/Type.h"
#include "engine/core/Component.h"

namespace engine {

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
    template <class V, class C> TypeInfo& Field(std::string name, V C::*member);

    /// Bounds the numbers of the field declared last (a count, a size, a length, each point of a list):
    /// content asking for more fails at load with the path and the range. For fields whose value
    /// makes the game allocate or build geometry; docs/levels.md lists them.
    template <class V, class C> TypeInfo& Field(std::string name, V C::*member, double min, double max);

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
    template <class B> TypeInfo& Inherit();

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
