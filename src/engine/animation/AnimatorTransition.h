#pragma once
// A move from one state of an animation state machine to another, as content describes it:
//   {"from": "run", "to": "jump", "trigger": "jump"}       when trigger "jump" is set in state "run"
//   {"from": "*", "to": "fall", "trigger": "fall"}         from any state
//   {"from": "kick", "to": "run", "onComplete": true}      when the one-shot state "kick" completes
// With both a trigger and onComplete, the trigger is only taken once the state has completed.

#include <string>

#include "engine/content/TypeInfo.h"

namespace engine {

struct AnimatorTransition {
    /// The state it leaves; "*" for any state.
    std::string from;
    std::string to;
    /// The trigger that takes it ("" for none: then onComplete must be set).
    std::string trigger;
    /// Taken when `from`, a state that does not loop, has played to its end.
    bool onComplete = false;

    static constexpr const char* ANY_STATE = "*";

    static void Reflect(TypeInfo<AnimatorTransition>& t) {
        t.Field("from", &AnimatorTransition::from)
            .Field("to", &AnimatorTransition::to)
            .Field("trigger", &AnimatorTransition::trigger)
            .Field("onComplete", &AnimatorTransition::onComplete);
    }
};

}  // namespace engine
