#pragma once
// Handles to objects of the Android runtime, and the values passed to and from its methods. On the
// desktop the runtime is JavaBridge's small set of stand-in classes; the handles read and behave the
// same either way, so game code written against them ports unchanged.
//
// A handle is shared: copies name the same object (== compares identity). An empty handle is what a
// failed lookup gives; calling through it logs one warning and returns an empty value, never crashes.

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace engine {

namespace detail {
struct JavaInstance;
}

class JavaObject;
/// Work handed to the runtime's user-interface thread (the runtime's Runnable).
using JavaRunnable = std::function<void()>;
/// An argument or result: nothing (void or a failed call), a primitive, a string, an object, a runnable.
using JavaValue = std::variant<std::monostate, bool, int, float, std::string, JavaObject, JavaRunnable>;

class JavaObject {
public:
    /// An empty handle.
    JavaObject() = default;

    /// A new object of the named class built by its constructor for these arguments; an empty handle
    /// (with one warning) when there is no such class or constructor.
    template <class... Args> static JavaObject New(const std::string& className, Args&&... args);

    /// Wraps a runtime object (the bridge makes these; game code gets handles from it).
    explicit JavaObject(std::shared_ptr<detail::JavaInstance> instance) : instance_(std::move(instance)) {}

    explicit operator bool() const { return instance_ != nullptr; }
    bool IsNull() const { return instance_ == nullptr; }
    /// The object's class name; empty for an empty handle.
    const std::string& GetClassName() const;

    /// Calls the instance method `method` with the arguments; its result, or an empty value.
    template <class... Args> JavaValue Call(const std::string& method, Args&&... args) const;
    /// Reads the instance field `field`; an empty value when there is none.
    JavaValue Get(const std::string& field) const;

    /// Same object (two empty handles are equal).
    bool operator==(const JavaObject& other) const { return instance_ == other.instance_; }

private:
    friend class JavaBridge;
    JavaValue CallWith(const std::string& method, std::vector<JavaValue> args) const;
    static JavaObject NewWith(const std::string& className, std::vector<JavaValue> args);

    std::shared_ptr<detail::JavaInstance> instance_;
};

/// The value as a T, or a default T (empty handle, 0, "") when it holds something else.
template <class T>
T JavaValueAs(const JavaValue& value) {
    if (const T* held = std::get_if<T>(&value)) return *held;
    return T{};
}

template <class... Args>
JavaObject JavaObject::New(const std::string& className, Args&&... args) {
    return NewWith(className, std::vector<JavaValue>{JavaValue(std::forward<Args>(args))...});
}

template <class... Args>
JavaValue JavaObject::Call(const std::string& method, Args&&... args) const {
    return CallWith(method, std::vector<JavaValue>{JavaValue(std::forward<Args>(args))...});
}

}  // namespace engine
