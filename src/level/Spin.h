#pragma once
// Turns an obstacle or decoration forever: each cycle turns `move` from its initial local rotation to
// the Euler angles `end`, following the angles literally (360 about y is one full turn), then starts
// again from the initial rotation. Starts on the first frame.

#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenSequence.h"
#include "engine/tween/EaseField.h"

class Spin final : public engine::Component {
public:
    /// Target local rotation, Euler angles in degrees.
    engine::Vector3 end;
    /// Seconds per turn.
    float time = 5;
    /// Easing of the turn and of the whole cycle.
    engine::Ease ease = engine::Ease::Linear;
    /// The object that turns.
    engine::Handle<engine::Transform> move;
    /// The running cycle.
    engine::TweenSequence mySequence;

    void Start() override;

    static void Reflect(engine::TypeInfo<Spin>& t) {
        t.Field("end", &Spin::end).Field("time", &Spin::time).Field("ease", &Spin::ease).Field("move", &Spin::move);
    }
};
