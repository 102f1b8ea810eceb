#pragma once
// A light source: its kind, colour and intensity; direction and position come from its object.

#include "engine/content/FieldTraits.h"
#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/math/Color.h"

namespace engine {

enum class LightType {
    /// Parallel rays along the object's +z, like the sun.
    Directional = 0,
    /// From the object's position in every direction.
    Point = 1,
    /// A cone along the object's +z.
    Spot = 2,
};

inline EnumNames<LightType> ReflectEnum(LightType*) {
    return {{"Directional", LightType::Directional}, {"Point", LightType::Point}, {"Spot", LightType::Spot}};
}

class Light final : public Component {
public:
    ~Light() override;

    LightType type = LightType::Directional;
    Color color = Color::White();
    /// Multiplies color; 0 gives no light.
    float intensity = 1;

    static void Reflect(TypeInfo<Light>& t) {
        t.Field("type", &Light::type).Field("color", &Light::color).Field("intensity", &Light::intensity);
    }
};

}  // namespace engine
