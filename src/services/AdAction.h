#pragma once
// What happened to an advertisement, as the analytics reports name it. The values are the analytics
// SDK's own action codes, and the member names become part of event names ("Show_Interstitial").

#include <string_view>

#include "engine/content/FieldTraits.h"

enum class AdAction {
    Undefined = 0,
    Clicked = 1,
    Show = 2,
    FailedShow = 3,
    RewardReceived = 4,
    Request = 5,
    Loaded = 6,
};

/// The member's name ("RewardReceived"); "" for a value that is no member.
std::string_view AdActionName(AdAction action);

/// Lets content name an action by member name or number.
engine::EnumNames<AdAction> ReflectEnum(AdAction*);
