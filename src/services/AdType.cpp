/*
 * Serves both the lookup of an advertisement kind's name and the content names from a single
 * table, so the two cannot disagree.
 */
#include "services/AdType.h"

#include <array>
#include <utility>

namespace {
constexpr std::array<std::pair<std::string_view, AdType>, 7> TYPES{{
    {"Undefined", AdType::Undefined},
    {"Video", AdType::Video},
    {"RewardedVideo", AdType::RewardedVideo},
    {"Playable", AdType::Playable},
    {"Interstitial", AdType::Interstitial},
    {"OfferWall", AdType::OfferWall},
    {"Banner", AdType::Banner},
}};
}  // namespace

std::string_view AdTypeName(AdType type) {
    for (const auto& [name, value] : TYPES)
        if (value == type) return name;
    // Reached for a value without a row, such as a cast 9.
    return {};
}

engine::EnumNames<AdType> ReflectEnum(AdType*) { return {TYPES.begin(), TYPES.end()}; }
