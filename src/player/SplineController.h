#pragma once
// The stretch handle inside a skin model: its local position, on the line from `start` (tall 0) to
// `end` (tall 1), sets how far the model is stretched. The body's height animation writes `tall`;
// the handle places itself after every frame's updates, so the animation's value of the frame shows.

#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

class SplineController : public engine::Component {
public:
    /// Local position at tall 0.
    engine::Vector3 start;
    /// Local position at tall 1.
    engine::Vector3 end;
    /// Place along the line from start to end; not limited to [0, 1] (beyond either end it extrapolates).
    float tall = 0;

    /// Local position := start + (end − start) × tall.
    void LateUpdate() override;

    static void Reflect(engine::TypeInfo<SplineController>& t) {
        t.Field("start", &SplineController::start)
            .Field("end", &SplineController::end)
            .Field("tall", &SplineController::tall);
    }
};
