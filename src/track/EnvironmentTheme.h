#pragma once
// The visual themes of a level; an environment piece keeps one decoration per theme, by value.

#include "engine/content/FieldTraits.h"

enum class EnvironmentTheme {
    BlueCity = 0,
    PurpleCity = 1,
    Abstract = 2,
    ConeAbstract = 3,
    Water = 4,
};

/// Number of EnvironmentTheme values.
inline constexpr int ENVIRONMENT_THEME_COUNT = 5;

/// Lets content name a theme by member name or number.
inline engine::EnumNames<EnvironmentTheme> ReflectEnum(EnvironmentTheme*) {
    return {{"BlueCity", EnvironmentTheme::BlueCity},
            {"PurpleCity", EnvironmentTheme::PurpleCity},
            {"Abstract", EnvironmentTheme::Abstract},
            {"ConeAbstract", EnvironmentTheme::ConeAbstract},
            {"Water", EnvironmentTheme::Water}};
}
