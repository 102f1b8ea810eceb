/*
 * Builds one looping tween sequence at start-up and leaves all further motion to it.
 */
#include "level/Patrol.h"

#include "engine/log/Log.h"
#include "engine/tween/Tweens.h"

void Patrol::Start() {
    engine::Transform* target = move.Get();
    if (!target) {
        engine::Log::Warning("Patrol has nothing to move: " + GetName());
        return;
    }
    target->SetLocalPosition(start);
    mySequence.Kill();
    mySequence = engine::Tweens::Sequence();
    mySequence.AppendInterval(sleep)
        .Append(engine::Tweens::MoveLocal(target, end, time).SetEase(ease))
        .AppendInterval(sleep)
        .Append(engine::Tweens::MoveLocal(target, start, time).SetEase(ease))
        .SetLoops(-1, engine::LoopType::Restart)
        .SetEase(ease)
        .SetTarget(this);
    // Prepended inside the loop, so it recurs: with delay 1 and the default times a cycle lasts 1
    // + 0.25 + 1 + 0.25 + 1 = 3.5 seconds.
    if (delay > 0) mySequence.PrependInterval(delay);
}
