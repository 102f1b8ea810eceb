#pragma once
// A listener that content binds to a method by name: "a click calls OnReplayClicked on the ResultScene
// component at Canvas/Result". Loading checks that the target's type has the method, and that an
// argument given with it fits: {"ref": "Stars", "method": "OnStarClick", "argument": 2}.

#include <string>

#include "engine/content/Type.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {

struct MethodRef {
    Handle<Component> target;
    std::string method;
    /// The argument content gave the listener (none, or the int, float or string the method takes).
    MethodArg argument = {};

    /// Calls the method with `argument`, or with the listener's own argument when none is given, if
    /// the target still exists; false when it is gone or the call was refused (see Type::Invoke).
    bool Invoke(const MethodArg& argument = {}) const;
    /// A target that still exists and a method name.
    explicit operator bool() const { return target && !method.empty(); }
};

}  // namespace engine
