#pragma once
// A handle to a class of the Android runtime (see JavaObject.h and JavaBridge.h): its static fields
// and class methods by name.

#include <string>
#include <utility>
#include <vector>

#include "engine/platform/JavaObject.h"

namespace engine {

class JavaClass {
public:
    /// An empty handle.
    JavaClass() = default;
    /// The class of that name; an empty handle (with one warning per name) when the runtime has none.
    explicit JavaClass(const std::string& className);

    explicit operator bool() const { return !name_.empty(); }
    bool IsNull() const { return name_.empty(); }
    /// The class name; empty for an empty handle.
    const std::string& GetName() const { return name_; }

    /// Reads the static field `field`; an empty value (one warning) when there is none.
    JavaValue GetStatic(const std::string& field) const;
    /// Calls the class method `method` with the arguments; its result, or an empty value.
    template <class... Args> JavaValue CallStatic(const std::string& method, Args&&... args) const;

    bool operator==(const JavaClass&) const = default;

private:
    JavaValue CallStaticWith(const std::string& method, std::vector<JavaValue> args) const;

    std::string name_;
};

template <class... Args>
JavaValue JavaClass::CallStatic(const std::string& method, Args&&... args) const {
    return CallStaticWith(method, std::vector<JavaValue>{JavaValue(std::forward<Args>(args))...});
}

}  // namespace engine
