#pragma once
// Scene-wide render settings: the global fog every lit material blends towards. One set per world,
// main thread only; a level's settings component writes it when the level starts.

#include "engine/content/FieldTraits.h"
#include "engine/state/WorldLocal.h"
#include "engine/math/Color.h"

namespace engine {

/// How fog grows with the distance d from the camera.
enum class FogMode {
    /// From none at fogStartDistance to full at fogEndDistance.
    Linear = 1,
    /// Visibility exp(−density · d).
    Exponential = 2,
    /// Visibility exp(−(density · d)²).
    ExponentialSquared = 3,
};

inline EnumNames<FogMode> ReflectEnum(FogMode*) {
    return {{"Linear", FogMode::Linear},
            {"Exponential", FogMode::Exponential},
            {"ExponentialSquared", FogMode::ExponentialSquared}};
}

class RenderSettings {
public:
    static constexpr bool DEFAULT_FOG = false;
    static constexpr FogMode DEFAULT_FOG_MODE = FogMode::ExponentialSquared;
    static constexpr Color DEFAULT_FOG_COLOR{0.5f, 0.5f, 0.5f, 1};
    static constexpr float DEFAULT_FOG_DENSITY = 0.01f;
    static constexpr float DEFAULT_FOG_START_DISTANCE = 0;
    static constexpr float DEFAULT_FOG_END_DISTANCE = 300;

    /// Whether fog is drawn at all.
    static inline WorldLocal<bool> fog{DEFAULT_FOG};
    static inline WorldLocal<FogMode> fogMode{DEFAULT_FOG_MODE};
    static inline WorldLocal<Color> fogColor{DEFAULT_FOG_COLOR};
    /// Density for the exponential modes.
    static inline WorldLocal<float> fogDensity{DEFAULT_FOG_DENSITY};
    /// Distances where linear fog begins and where it is complete, in world units.
    static inline WorldLocal<float> fogStartDistance{DEFAULT_FOG_START_DISTANCE};
    static inline WorldLocal<float> fogEndDistance{DEFAULT_FOG_END_DISTANCE};

    /// Puts every setting back to its default (tests; a new run).
    static void Reset();
};

}  // namespace engine
