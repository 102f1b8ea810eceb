#pragma once
// Inside the desktop bridge: what a JavaObject handle points at. Not for game code.

#include <functional>
#include <map>
#include <string>

#include "engine/platform/JavaObject.h"

namespace engine::detail {

/// One object of a stand-in class: its class name and instance fields.
struct JavaInstance {
    std::string className;
    std::map<std::string, JavaValue, std::less<>> fields;
};

}  // namespace engine::detail
