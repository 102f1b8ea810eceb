#include "engine/content/MethodRef.h"

#include "engine/content/TypeRegistry.h"

namespace engine {

bool MethodRef::Invoke(const MethodArg& argument) const {
    Component* component = target.Get();
    if (!component || method.empty()) return false;
    return TypeRegistry::Invoke(*component, method, argument);
}

}  // namespace engine
