#pragma once
// How a sub-mesh is drawn: a colour, an optional texture (a resource name), whether it is blended
// over what is behind it and whether light falls on it. Renderers hold materials as
// std::shared_ptr<Material>, so objects copied from one template share theirs.
//
// In content a material field is written in place, as an object of the fields below (or null):
//   "materials": [{"color": [0.2, 0.2, 0.25], "texture": "Textures/Road"}, null]

#include <memory>
#include <string>

#include "engine/content/FieldTraits.h"
#include "engine/content/TypeInfo.h"
#include "engine/math/Color.h"

namespace engine {

class Material {
public:
    /// Multiplied into the texture and the vertex colour.
    Color color = Color::White();
    /// Resource name of the texture; empty for none.
    std::string texture;
    /// Drawn after the opaque geometry, blended by alpha.
    bool transparent = false;
    /// Shown in its own colour (× texture × vertex colour) whatever the light, still fogged: glows,
    /// sparkles, text.
    bool unlit = false;

    static void Reflect(TypeInfo<Material>& t) {
        t.Field("color", &Material::color)
            .Field("texture", &Material::texture)
            .Field("transparent", &Material::transparent)
            .Field("unlit", &Material::unlit);
    }
};

/// A material field: a new material read from an object of Material's fields, or null for none.
/// Copying the field (template instantiation) shares the material.
template <> struct FieldTraits<std::shared_ptr<Material>> : PlainFieldTraits {
    static bool Read(const JsonValue& json, std::shared_ptr<Material>& out, ReadContext& context);
    static JsonValue Write(const std::shared_ptr<Material>& value);
};

}  // namespace engine
