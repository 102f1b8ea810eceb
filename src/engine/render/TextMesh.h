#pragma once
// A line of text shown in the 3D scene at its object's transform (the formulas on gate panels). It
// only holds what to draw; the renderer lays the glyphs out and draws them.

#include <string>

#include "engine/content/FieldTraits.h"
#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/math/Color.h"

namespace engine {

/// Which point of the text's box sits at the object's origin.
enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

EnumNames<TextAnchor> ReflectEnum(TextAnchor*);

class TextMesh final : public Component {
public:
    std::string text;
    Color color = Color::White();
    /// Glyph height in points; the object's scale turns points into world units.
    int fontSize = 32;
    TextAnchor anchor = TextAnchor::MiddleCenter;

    static void Reflect(TypeInfo<TextMesh>& t) {
        t.Field("text", &TextMesh::text)
            .Field("color", &TextMesh::color)
            .Field("fontSize", &TextMesh::fontSize)
            .Field("anchor", &TextMesh::anchor);
    }
};

}  // namespace engine
