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
//
// Register, Get and the ENGINE_REGISTER macros are defined in FieldCode.h, with the JSON code each
// field instantiates: include it where types are registered or records read and written.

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

}  // namespace engine
