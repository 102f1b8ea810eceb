#pragma once
// One state of an animation state machine, as content describes it.

#include <string>

#include "engine/content/TypeInfo.h"

namespace engine {

struct AnimatorState {
    /// Unique in its controller; transitions and triggers name states by it ("run").
    std::string name;
    /// Seconds one pass takes at speed 1 (> 0 for a looping state; 0 makes a one-shot complete at once).
    float length = 1;
    /// A looping state plays on until a transition leaves it and never completes.
    bool loop = true;
    /// The resource name of the clip AnimationSystem plays in this state ("Animations/Runner/Run"; "" for none).
    std::string clip;

    static void Reflect(TypeInfo<AnimatorState>& t) {
        t.Field("name", &AnimatorState::name)
            .Field("length", &AnimatorState::length)
            .Field("loop", &AnimatorState::loop)
            .Field("clip", &AnimatorState::clip);
    }
};

}  // namespace engine
