#pragma once
// Lets content name an easing curve ("InOutSine") in a component field of type engine::Ease. Found by
// argument-dependent lookup, so it lives in the curve's namespace.

#include "engine/content/FieldTraits.h"
#include "engine/tween/Ease.h"

namespace engine {

inline EnumNames<Ease> ReflectEnum(Ease*) {
    EnumNames<Ease> names;
    for (int i = 0; i < static_cast<int>(Ease::Count); ++i) {
        const auto ease = static_cast<Ease>(i);
        names.emplace_back(EaseName(ease), ease);
    }
    return names;
}

}  // namespace engine
