#pragma once
// One animated value of a clip, as content describes it: which object below the animated one, which
// of its local transform properties, and keys over the clip's normalised time.
//   {"path": "Hips/LegL", "property": "localRotation.x", "keys": [[0, 30], [0.5, -30], [1, 30]]}
//   {"path": "Arm", "property": "localPosition", "interpolation": "Linear",
//    "keys": [[0, 0, 0.5, 0], [1, 0, 0.6, 0]]}
// A key is [time, value] for one axis (".x", ".y", ".z") or [time, x, y, z] for the whole vector.
// Times are normalised: 0 is the start of a pass and 1 its end, so the state (or Animation) that plays
// the clip sets its speed with its length. Rotations are Euler degrees, as transforms show them.

#include <string>
#include <vector>

#include "engine/content/FieldTraits.h"
#include "engine/content/TypeInfo.h"

namespace engine {

/// How a curve moves between two keys.
enum class CurveInterpolation {
    /// Cubic Hermite through the keys with Catmull-Rom slopes: flat at the ends, or continuous across
    /// the wrap when the curve is closed (keys at 0 and 1 with the same value).
    Smooth,
    /// A straight line from key to key.
    Linear,
};

inline EnumNames<CurveInterpolation> ReflectEnum(CurveInterpolation*) {
    return {{"Smooth", CurveInterpolation::Smooth}, {"Linear", CurveInterpolation::Linear}};
}

struct AnimationCurve {
    /// "/"-separated child names from the animated object ("" for the object itself).
    std::string path;
    /// "localPosition", "localRotation" or "localScale", optionally with ".x", ".y" or ".z".
    std::string property;
    CurveInterpolation interpolation = CurveInterpolation::Smooth;
    /// [time, value...] in increasing time, times in [0, 1].
    std::vector<std::vector<float>> keys;

    static void Reflect(TypeInfo<AnimationCurve>& t) {
        t.Field("path", &AnimationCurve::path)
            .Field("property", &AnimationCurve::property)
            .Field("interpolation", &AnimationCurve::interpolation)
            .Field("keys", &AnimationCurve::keys);
    }
};

}  // namespace engine
