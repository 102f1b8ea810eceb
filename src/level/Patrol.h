#pragma once
// Moves an obstacle back and forth between two local positions forever: per cycle an optional pause,
// then a pause and a leg out, a pause and a leg back. Starts on the first frame and runs until the
// object is destroyed with its level.

#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenSequence.h"
#include "engine/tween/EaseField.h"

class Patrol final : public engine::Component {
public:
    /// Local positions of the path's two ends.
    engine::Vector3 start;
    engine::Vector3 end;
    /// Seconds for one leg.
    float time = 1;
    /// Pause before each leg, seconds.
    float sleep = 0.25f;
    /// Extra pause at the head of every cycle when greater than 0, seconds.
    float delay = 0;
    /// Easing of each leg and of the whole cycle.
    engine::Ease ease = engine::Ease::Linear;
    /// The object that moves.
    engine::Handle<engine::Transform> move;
    /// The running cycle.
    engine::TweenSequence mySequence;

    /// Puts `move` at `start` and starts the cycle (it plays from the next frame).
    void Start() override;

    static void Reflect(engine::TypeInfo<Patrol>& t) {
        t.Field("start", &Patrol::start)
            .Field("end", &Patrol::end)
            .Field("time", &Patrol::time)
            .Field("sleep", &Patrol::sleep)
            .Field("delay", &Patrol::delay)
            .Field("ease", &Patrol::ease)
            .Field("move", &Patrol::move);
    }
};
