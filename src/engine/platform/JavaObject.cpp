/*
 * Forwards construction, calls and field reads to JavaBridge by name, leaving empty handles for
 * the bridge to deal with.
 */
#include "engine/platform/JavaObject.h"

#include "engine/platform/JavaBridge.h"
#include "engine/platform/JavaInstance.h"

namespace engine {

const std::string& JavaObject::GetClassName() const {
    // Static, so the reference returned for an empty handle stays valid after the call.
    static const std::string none;
    return instance_ ? instance_->className : none;
}

JavaValue JavaObject::CallWith(const std::string& method, std::vector<JavaValue> args) const {
    return JavaBridge::CallMethod(*this, method, args);
}

JavaValue JavaObject::Get(const std::string& field) const { return JavaBridge::GetField(*this, field); }

JavaObject JavaObject::NewWith(const std::string& className, std::vector<JavaValue> args) {
    return JavaBridge::Construct(className, args);
}

}  // namespace engine
