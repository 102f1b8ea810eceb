/*
 * Pairs each TextAnchor value with its name for reflection. The pointer parameter is unnamed and
 * never read: its type alone picks this overload for the enum.
 */
#include "engine/render/TextAnchor.h"

namespace engine {

EnumNames<TextAnchor> ReflectEnum(TextAnchor*) {
    return {{"UpperLeft", TextAnchor::UpperLeft},     {"UpperCenter", TextAnchor::UpperCenter},
            {"UpperRight", TextAnchor::UpperRight},   {"MiddleLeft", TextAnchor::MiddleLeft},
            {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
            {"LowerLeft", TextAnchor::LowerLeft},     {"LowerCenter", TextAnchor::LowerCenter},
            {"LowerRight", TextAnchor::LowerRight}};
}

}  // namespace engine
