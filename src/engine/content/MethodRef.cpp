/*
 * Resolves the target at each call and forwards to TypeRegistry; an empty argument selects the
 * stored one, so callers cannot suppress it.
 */
#include "engine/content/MethodRef.h"

#include "engine/content/TypeRegistry.h"

namespace engine {

bool MethodRef::Invoke(const MethodArg& argument) const {
    Component* component = target.Get();
    if (!component || method.empty()) return false;
    const bool given = !std::holds_alternative<std::monostate>(argument);
    return TypeRegistry::Invoke(*component, method, given ? argument : this->argument);
}

}  // namespace engine
