#pragma once
// A line of text shown in the 3D scene at its object's transform (the formulas on gate panels). It
// only holds what to draw; the renderer lays the glyphs out in the bundled font (Font::DEFAULT_NAME)
// and draws them (TextMeshCache).
//
// The text lies in the object's local XY plane, reading along +x with +y up, so it faces −z: a camera
// behind it looking along +z reads it. It is drawn unlit in `color`, blended over what is behind it.

#include <string>

#include "engine/content/FieldTraits.h"
#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/render/TextAnchor.h"

namespace engine {

class TextMesh final : public Component {
public:
    /// UTF-8, one line; characters the font lacks show as '?'.
    std::string text;
    Color color = Color::White();
    /// Height of the line (the font's ascent to its descent) in local units; content scales the object
    /// down to turn these into world units (scale 0.02 makes 48 about a metre).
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
