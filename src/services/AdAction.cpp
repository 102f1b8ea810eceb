/*
 * Turns an action into its name by a linear search of one table, which also supplies the names for
 * content.
 */
#include "services/AdAction.h"

#include <array>
#include <utility>

namespace {
// A new action needs a row here and a larger count; without the row its name comes back empty.
constexpr std::array<std::pair<std::string_view, AdAction>, 7> ACTIONS{{
    {"Undefined", AdAction::Undefined},
    {"Clicked", AdAction::Clicked},
    {"Show", AdAction::Show},
    {"FailedShow", AdAction::FailedShow},
    {"RewardReceived", AdAction::RewardReceived},
    {"Request", AdAction::Request},
    {"Loaded", AdAction::Loaded},
}};
}  // namespace

std::string_view AdActionName(AdAction action) {
    for (const auto& [name, value] : ACTIONS)
        if (value == action) return name;
    return {};
}

engine::EnumNames<AdAction> ReflectEnum(AdAction*) { return {ACTIONS.begin(), ACTIONS.end()}; }
