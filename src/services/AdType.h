#pragma once
// Kinds of advertisement, as the analytics reports name them. The values are the analytics SDK's own
// type codes, and the member names become part of event names ("Show_Interstitial").

#include <string_view>

#include "engine/content/FieldTraits.h"

enum class AdType {
    Undefined = 0,
    Video = 1,
    RewardedVideo = 2,
    Playable = 3,
    Interstitial = 4,
    OfferWall = 5,
    Banner = 6,
};

/// The member's name ("RewardedVideo"); "" for a value that is no member.
std::string_view AdTypeName(AdType type);

/// Lets content name a kind by member name or number.
engine::EnumNames<AdType> ReflectEnum(AdType*);
