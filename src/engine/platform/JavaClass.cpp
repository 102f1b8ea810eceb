/*
 * Looks a class name up once, in the constructor, and keeps only the name; static reads and class
 * calls then hand that name to JavaBridge, unless it is empty.
 */
#include "engine/platform/JavaClass.h"

#include "engine/platform/JavaBridge.h"

namespace engine {

JavaClass::JavaClass(const std::string& className) {
    if (JavaBridge::HasClass(className)) {
        name_ = className;
        return;
    }
    // name_ stays empty on this path, which is what makes the handle test false in the methods
    // below.
    JavaBridge::WarnOnce("class:" + className,
                         "JavaBridge: no class '" + className + "' in the desktop runtime; the handle is empty");
}

JavaValue JavaClass::GetStatic(const std::string& field) const {
    // Stops an empty class name from reaching the bridge's lookup.
    if (!*this) {
        JavaBridge::WarnOnce("nullstatic:" + field,
                             "JavaBridge: static field '" + field + "' read from an empty class handle");
        return {};
    }
    return JavaBridge::GetStaticField(name_, field);
}

JavaValue JavaClass::CallStaticWith(const std::string& method, std::vector<JavaValue> args) const {
    if (!*this) {
        JavaBridge::WarnOnce("nullclass:" + method,
                             "JavaBridge: class method '" + method + "' called on an empty class handle");
        return {};
    }
    return JavaBridge::CallStaticMethod(name_, method, args);
}

}  // namespace engine
