#pragma once
// The finish line on the finish trigger at the end of each level's track, and the class-wide finish
// state that other components read without holding one: whether the current level's finish has been
// reached, and a pending request to abort the finish sequence (raised by the body when it dies).
//
// The finish sequence itself (the rush, the kick, the boss's flight) arrives with its own change; this
// component already owns the two handles it will store, and a consumed stop already kills and stops them.

#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/time/Coroutine.h"
#include "engine/tween/Tween.h"

class FinishLine : public engine::Component {
public:
    /// The character has crossed the finish of the current level. Written only by finish lines: false
    /// from program start and from each finish line's first frame, true from the finish contact on. A
    /// death after the finish leaves it true (the run still counts as won).
    static inline bool Finished = false;

    /// Asks every finish line to abort its running rush and finish sequence at its next frame update
    /// (two calls before then make one request). Logs the trace line "Stop" at error level on every call.
    static void Stop();
    /// Whether a stop request is waiting for a finish line's frame update (tests, the developer overlay).
    static bool IsStopRequested() { return stop_; }

    /// The running rush towards the jump point; killed, without completing, by a consumed stop.
    engine::Tween rushTween;
    /// The running finish sequence; stopped by a consumed stop.
    engine::CoroutineHandle finishSequence;

    /// A new level's finish line: Finished := false.
    void Start() override;
    /// Consumes a pending stop request; with no sequence running that only clears the request.
    void Update() override;

    static void Reflect(engine::TypeInfo<FinishLine>&) {}

private:
    static inline bool stop_ = false;
};
