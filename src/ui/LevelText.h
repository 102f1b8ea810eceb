#pragma once
// The level caption: "Level {0}" with the profile's level, refreshed each time it is enabled.

#include <string>

#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/Text.h"

class LevelText final : public engine::Component {
public:
    engine::Handle<engine::Text> levelText;

    /// The caption for `level`: "Level 7".
    static std::string Caption(int level);

    void OnEnable() override;

    static void Reflect(engine::TypeInfo<LevelText>& t) { t.Field("levelText", &LevelText::levelText); }
};
