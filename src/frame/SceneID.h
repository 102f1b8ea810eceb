#pragma once
// The game's scenes. Each member's name is the name of its scene file ("Scenes/<Name>.json").

#include <string_view>

#include "engine/content/FieldTraits.h"

enum class SceneID {
    Main = 0,
    Gameplay = 1,
    Home = 2,
    Result = 3,
    RewardSkin = 4,
    ChestRoom = 5,
    Settings = 6,
    Shop = 7,
};

/// The member's name, which is also its scene's name ("Gameplay"); "" for a value that is no member.
std::string_view SceneName(SceneID scene);

/// Lets content name a scene by member name or number.
engine::EnumNames<SceneID> ReflectEnum(SceneID*);
