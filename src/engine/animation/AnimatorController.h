#pragma once
// The content of an animation state machine: its states, its transitions and the state it starts in.
// Placed inline in an Animator's fields, or kept as a data asset {"type": "AnimatorController", ...}
// that several skins share.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimatorState.h"
#include "engine/animation/AnimatorTransition.h"
#include "engine/content/TypeInfo.h"

namespace engine {

struct AnimatorController {
    /// The state entered first; "" for the first of `states`.
    std::string defaultState;
    std::vector<AnimatorState> states;
    /// Checked in this order, those from any state before those from the current one.
    std::vector<AnimatorTransition> transitions;

    /// Whether some transition is taken by the trigger `name` (checked or not by Animator::Rebind).
    bool HasTrigger(std::string_view name) const {
        return std::any_of(transitions.begin(), transitions.end(),
                           [name](const AnimatorTransition& t) { return t.trigger == name; });
    }

    static void Reflect(TypeInfo<AnimatorController>& t) {
        t.Field("defaultState", &AnimatorController::defaultState)
            .Field("states", &AnimatorController::states)
            .Field("transitions", &AnimatorController::transitions);
    }
};

}  // namespace engine
