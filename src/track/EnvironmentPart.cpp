/*
 * Shows the decoration whose index equals the theme's number and hides the others, walking the
 * whole list so that an earlier choice is cleared.
 */
#include "track/EnvironmentPart.h"

#include <string>

#include "engine/log/Log.h"

// Out of line so the vtable lives in one object file.
EnvironmentPart::~EnvironmentPart() = default;

void EnvironmentPart::ActiveTheme(EnvironmentTheme theme) {
    for (size_t i = 0; i < themes.size(); ++i) {
        engine::GameObject* decoration = themes[i].Get();
        if (!decoration) {
            engine::Log::Warning("EnvironmentPart '" + GetName() + "' has no object for theme entry " +
                                 std::to_string(i) + "; skipped");
            continue;
        }
        // For Abstract (2), entry 2 turns on and the others off.
        decoration->SetActive(static_cast<int>(i) == static_cast<int>(theme));
    }
}
