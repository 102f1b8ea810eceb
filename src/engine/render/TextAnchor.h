#pragma once
// Which point of a line of text's box sits at the text's origin; shared by 3D text and screen labels.

#include "engine/content/FieldTraits.h"

namespace engine {

/// Upper, middle and lower name the box's top (the font's ascent), middle and bottom (its descent);
/// left, center and right its start, middle and end along the line.
enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

EnumNames<TextAnchor> ReflectEnum(TextAnchor*);

}  // namespace engine
