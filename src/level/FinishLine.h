#pragma once
// The finish line on the finish trigger at the end of each level's track, and the class-wide finish
// state that other components read without holding one: whether the current level's finish has been
// reached, and a pending request to abort the finish sequence (raised by the body when it dies).
//
// When the character crosses it the run is won: the finish sequence adds the bonus to the run's gems,
// takes the character out of the player's hands, rushes it to the jump point, has it jump at the boss
// and kick it, and sends the boss flying along the run-out, further the more `Power` the body has.
// When the boss lands the result screen opens. A death during the sequence stops it (see Stop).

#include <cstdint>
#include <vector>

#include "engine/state/WorldLocal.h"
#include "engine/animation/Animator.h"
#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"
#include "engine/tween/Tween.h"
#include "services/SoundKeys.h"

namespace engine {
class Collider;
}

class FinishLine : public engine::Component {
public:
    /// The character has crossed the finish of the current level. Written only by finish lines: false
    /// from program start and from each finish line's first frame, true from the finish contact on. A
    /// death after the finish leaves it true (the run still counts as won).
    static inline engine::WorldLocal<bool> Finished{false};

    /// Asks every finish line to abort its running rush and finish sequence at its next frame update
    /// (two calls before then make one request). Logs the trace line "Stop" at error level on every call.
    static void Stop();
    /// Whether a stop request is waiting for a finish line's frame update (tests, the developer overlay).
    static bool IsStopRequested() { return stop_; }

    /// Seconds of the rush to the jump point.
    static constexpr float rushTime = 3.5f;
    /// The boss's flight speed over the straight distance to its landing point, units per second.
    static constexpr float fallSpeed = 16;
    /// The kick jump: height, hops and seconds.
    static constexpr float KICK_JUMP_HEIGHT = 2;
    static constexpr int KICK_JUMPS = 1;
    static constexpr float KICK_TIME = 1.8f;
    /// The boss's flight: height and hops.
    static constexpr float BOSS_JUMP_HEIGHT = 3;
    static constexpr int BOSS_JUMPS = 1;
    /// Largest random step, in units, of the landing range's start along minDistance's forward axis.
    static constexpr float LANDING_SPREAD = 15;
    /// The camera's turn as it follows the boss: Euler degrees and seconds.
    static constexpr engine::Vector3 CAMERA_TILT{35, 0, 0};
    static constexpr float CAMERA_TILT_TIME = 0.5f;
    /// Gems added on top of round(Power × 100).
    static constexpr int FINISH_BONUS = 10;
    static constexpr const char* BOSS_SOUND = SoundKeys::BLOCK;

    // --- Set in the level templates --------------------------------------------------------------
    /// Where the rush ends.
    engine::Handle<engine::Transform> jumpPoint;
    /// Where the character's kick jump lands.
    engine::Handle<engine::Transform> kickPoint;
    /// The boss's animation state machine ("knock", "stop"); its object is the boss that flies.
    engine::Handle<engine::Animator> boss;
    /// Celebration effects, activated at the kick.
    std::vector<engine::Handle<engine::GameObject>> fx;
    /// Effects activated as the character crosses the line (the first crossing of the run).
    std::vector<engine::Handle<engine::GameObject>> lineFx;
    /// Start of the landing range; its forward axis points along the run-out.
    engine::Handle<engine::Transform> minDistance;
    /// The farthest landing point (reached with Power 1 or more).
    engine::Handle<engine::Transform> maxDistance;

    /// The running rush towards the jump point; killed, without completing, by a consumed stop.
    engine::Tween rushTween;
    /// The running finish sequence; stopped by a consumed stop.
    engine::CoroutineHandle finishSequence;

    /// A new level's finish line: Finished := false.
    void Start() override;
    /// Consumes a pending stop request; with no sequence running that only clears the request.
    void Update() override;
    /// The player's character (tagged with GameConst's player tag) sets Finished and starts IEFinish,
    /// storing it in finishSequence. Every contact does so; there is one crossing per run.
    void OnTriggerEnter(engine::Collider& other) override;

    /// The finish sequence for the character whose collider crossed: bonus, rush, kick, the boss's
    /// flight, the result screen. Ends at once, with nothing done, when the character's object has no
    /// PlayerController or no active Player below it.
    engine::Coroutine IEFinish(engine::Collider& other);

    /// The boss's landing point for a body of `power` and a random step `spread` (0 to
    /// LANDING_SPREAD) along minDistance's forward axis: from that point towards maxDistance by power
    /// clamped to [0, 1].
    static engine::Vector3 LandingPoint(engine::Vector3 minPosition, engine::Vector3 minForward,
                                        engine::Vector3 maxPosition, float power, float spread);
    /// Gems the finish adds for a body of these values: Power × 100 rounded half to even, computed
    /// exactly from the hundredths, + FINISH_BONUS (girth 20 and height 85: 52.5 → 52, so 62).
    static int Bonus(int32_t weightHundredths, int32_t tallHundredths);

    static void Reflect(engine::TypeInfo<FinishLine>& t);

private:
    static inline engine::WorldLocal<bool> stop_{false};
};
