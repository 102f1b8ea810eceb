#include "level/FinishLine.h"

#include "engine/log/Log.h"

void FinishLine::Stop() {
    stop_ = true;
    // A trace line kept at error level so it shows in release logs; nothing reacts to it.
    engine::Log::Error("Stop");
}

void FinishLine::Start() { Finished = false; }

void FinishLine::Update() {
    if (!stop_) return;
    stop_ = false;
    // Only the rush is killed: jump and camera tweens already under way finish on their own. Both
    // calls are inert on empty or ended handles, so a stop before the finish only clears the request.
    rushTween.Kill();
    StopCoroutine(finishSequence);
    rushTween = {};
    finishSequence = {};
}
