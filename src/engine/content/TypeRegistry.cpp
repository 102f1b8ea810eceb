/*
 * Holds the one table of registered types and answers lookups by name and by C++ type. Register in
 * the header looks the type up first; a known one goes to IsRegisteredAs, a new one is built,
 * reflected and passed to Add. Invoke goes from a component's dynamic type to its Type, which
 * makes the call.
 */
#include "engine/content/TypeRegistry.h"

#include <cxxabi.h>

#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "engine/log/Log.h"

namespace engine {

namespace {

// The vector owns the types and the maps only point at them. Each Type has its own allocation, so
// growing the vector leaves those pointers valid.
struct Registry {
    std::vector<std::unique_ptr<Type>> types;
    std::unordered_map<std::string, const Type*> byName;
    std::unordered_map<std::type_index, const Type*> byType;
};

Registry& TheRegistry() {
    // Built on first use: registrations run from static initialisers in any order.
    static Registry registry;
    return registry;
}

/// "game::Road::Part<int>" → "Part<int>": the last name outside template arguments.
std::string WithoutNamespaces(const std::string& name) {
    int depth = 0;
    // For "game::Road::Part<int>" this moves from 0 to 6 to 12; in "Box<game::Gate>" the colons
    // sit at depth 1 and it stays 0.
    size_t start = 0;
    for (size_t i = 0; i + 1 < name.size(); ++i) {
        if (name[i] == '<') ++depth;
        if (name[i] == '>') --depth;
        if (depth == 0 && name[i] == ':' && name[i + 1] == ':') start = i + 2;
    }
    return name.substr(start);
}

/// The C++ name of a type, as written in source ("game::Gate").
std::string Demangled(std::type_index type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    // The demangler allocates its result with malloc, so it is freed here, after the copy into
    // `name`.
    std::free(demangled);
    return name;
}

}  // namespace

const Type* TypeRegistry::Find(std::string_view name) {
    Registry& r = TheRegistry();
    auto it = r.byName.find(std::string(name));
    return it == r.byName.end() ? nullptr : it->second;
}

const Type* TypeRegistry::Find(std::type_index type) {
    Registry& r = TheRegistry();
    auto it = r.byType.find(type);
    return it == r.byType.end() ? nullptr : it->second;
}

bool TypeRegistry::Invoke(Component& component, std::string_view method, const MethodArg& argument) {
    // The lookup is by exact dynamic type: a class derived from a registered component is not
    // found until it is registered itself.
    const Type* type = FindFor(component);
    if (!type) {
        Log::Error("Invoke: '" + component.GetName() + "' has a component of unregistered type " +
                   NameOf(std::type_index(typeid(component))) + "; register it to call '" + std::string(method) + "'");
        return false;
    }
    return type->Invoke(component, method, argument);
}

std::string TypeRegistry::NameOf(std::type_index type) {
    if (const Type* registered = Find(type)) return registered->GetName();
    return WithoutNamespaces(Demangled(type));
}

bool TypeRegistry::Add(std::unique_ptr<Type> type) {
    Registry& r = TheRegistry();
    if (const Type* clash = Find(type->GetName())) {
        Log::Error("TypeRegistry: " + Demangled(type->GetTypeIndex()) + " cannot be registered as '" + type->GetName() +
                   "': " + Demangled(clash->GetTypeIndex()) + " has that name; pass another name to Register");
        return false;
    }
    // Both maps take the raw pointer before the move below, which leaves `type` null.
    r.byName.emplace(type->GetName(), type.get());
    r.byType.emplace(type->GetTypeIndex(), type.get());
    r.types.push_back(std::move(type));
    return true;
}

bool TypeRegistry::IsRegisteredAs(const Type& type, std::string_view name) {
    // With a type registered as "Gate", an empty name or "Gate" passes, while "Door" is refused
    // and adds no alias.
    if (name.empty() || type.GetName() == name) return true;
    Log::Error("TypeRegistry: " + Demangled(type.GetTypeIndex()) + " is already registered as '" + type.GetName() +
               "'; the name '" + std::string(name) + "' was not added");
    return false;
}

}  // namespace engine
