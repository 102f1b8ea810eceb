/*
 * Hands the turning to one looping tween sequence.
 */
#include "level/Spin.h"

#include "engine/log/Log.h"
#include "engine/tween/Tweens.h"

void Spin::Start() {
    engine::Transform* target = move.Get();
    if (!target) {
        engine::Log::Warning("Spin has nothing to turn: " + GetName());
        return;
    }
    mySequence.Kill();
    mySequence = engine::Tweens::Sequence();
    // Restart returns to the initial rotation, so from zero an end of (0, 360, 0) loops smoothly
    // while (0, 90, 0) snaps back.
    mySequence.Append(engine::Tweens::RotateLocal(target, end, time, engine::RotateMode::FastBeyond360).SetEase(ease))
        .SetLoops(-1, engine::LoopType::Restart)
        .SetEase(ease)
        .SetTarget(this);
}
