/*
 * One table of name and value pairs answers both SceneName's lookup and the names ReflectEnum
 * gives content, so the two cannot disagree.
 */
#include "frame/SceneID.h"

#include <array>
#include <utility>

namespace {
// A new SceneID member needs a pair here, or SceneName returns an empty view.
constexpr std::array<std::pair<std::string_view, SceneID>, 8> SCENES{{
    {"Main", SceneID::Main},
    {"Gameplay", SceneID::Gameplay},
    {"Home", SceneID::Home},
    {"Result", SceneID::Result},
    {"RewardSkin", SceneID::RewardSkin},
    {"ChestRoom", SceneID::ChestRoom},
    {"Settings", SceneID::Settings},
    {"Shop", SceneID::Shop},
}};
}  // namespace

std::string_view SceneName(SceneID scene) {
    for (const auto& [name, id] : SCENES)
        if (id == scene) return name;
    return {};
}

engine::EnumNames<SceneID> ReflectEnum(SceneID*) { return {SCENES.begin(), SCENES.end()}; }
