#pragma once
// Every type content can name: components (templates and scenes create them by type name) and
// records (saved profiles, data assets, nested field values). Templates, cloning, data assets and
// the developer overlay all read fields and call methods through this registry.
//
// Registering: a type declares `static void Reflect(engine::TypeInfo<T>&)` (see TypeInfo.h) and is
// registered once, by name, either
//   - explicitly: engine::TypeRegistry::Register<T>() from a registration function that runs before
//     content is loaded (the game's RegisterTypes(), each test's set-up); or
//   - at static initialisation: ENGINE_REGISTER_COMPONENT(T) / ENGINE_REGISTER_TYPE(T) in a .cpp.
// The static form only works in a .cpp linked into the executable directly: from a static library
// the linker drops an object file nothing else references, and the registration with it. Code that
// lives in a static library (all of the game's) therefore registers explicitly. Registering twice is
// harmless. Records used only as nested fields or as Json::ToJson/FromJson values register themselves
// on first use; only names looked up from content need registration up front.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>

#include "engine/content/Type.h"
#include "engine/content/TypeInfo.h"

namespace engine {

class TypeRegistry {
public:
    /// Registers T under `name` (default: T's class name without namespaces); true when T is registered
    /// afterwards, false (with an error line) when another type already has the name.
    template <class T> static bool Register(std::string name = {});
    /// T's type, registered now under its class name if it was not yet.
    template <class T> static const Type& Get();

    static const Type* Find(std::string_view name);
    static const Type* Find(std::type_index type);
    /// The registered type of a component's dynamic type, or nullptr.
    static const Type* FindFor(const Component& component) { return Find(std::type_index(typeid(component))); }

    /// Calls a content-bound method on a component of a registered type (see Type::Invoke).
    static bool Invoke(Component& component, std::string_view method, const MethodArg& argument = {});

    /// The registered name of a type, or its class name without namespaces (for messages).
    static std::string NameOf(std::type_index type);

private:
    static bool Add(std::unique_ptr<Type> type);
    /// Whether an already registered type answers to `name` (empty: any); logs the clash otherwise.
    static bool IsRegisteredAs(const Type& type, std::string_view name);
};

template <class T>
bool TypeRegistry::Register(std::string name) {
    if (const Type* existing = Find(std::type_index(typeid(T)))) return IsRegisteredAs(*existing, name);
    auto info = std::make_unique<TypeInfo<T>>(name.empty() ? NameOf(std::type_index(typeid(T))) : std::move(name));
    if constexpr (requires(TypeInfo<T>& t) { T::Reflect(t); }) {
        T::Reflect(*info);
    } else {
        static_assert(!requires { &T::Reflect; },
                      "T inherits a Reflect for its base: declare static void Reflect(TypeInfo<T>&) in T and start it "
                      "with t.Inherit<Base>()");
    }
    return Add(std::move(info));
}

template <class T>
const Type& TypeRegistry::Get() {
    if (const Type* type = Find(std::type_index(typeid(T)))) return *type;
    std::string name = NameOf(std::type_index(typeid(T)));
    // A nested record whose class name another type took is only ever found by its C++ type.
    Register<T>(Find(name) ? std::string(typeid(T).name()) : name);
    return *Find(std::type_index(typeid(T)));
}

template <class V> const Type& RecordTypeOf() { return TypeRegistry::Get<V>(); }

}  // namespace engine

#define ENGINE_REGISTRATION_CONCAT2(a, b) a##b
#define ENGINE_REGISTRATION_CONCAT(a, b) ENGINE_REGISTRATION_CONCAT2(a, b)

/// Registers a component type at static initialisation (see the rule above for static libraries).
#define ENGINE_REGISTER_COMPONENT(T)                                                                         \
    static_assert(std::is_base_of_v<::engine::Component, T>, #T " is not a Component; use ENGINE_REGISTER_TYPE"); \
    [[maybe_unused]] static const bool ENGINE_REGISTRATION_CONCAT(engineTypeRegistered_, __LINE__) =          \
        ::engine::TypeRegistry::Register<T>()

/// Registers a record type (saved record, data asset) at static initialisation.
#define ENGINE_REGISTER_TYPE(T)                                                                     \
    [[maybe_unused]] static const bool ENGINE_REGISTRATION_CONCAT(engineTypeRegistered_, __LINE__) = \
        ::engine::TypeRegistry::Register<T>()
