#pragma once
// Handle to one tween (a single animated value or a sequence). Small and copyable: it holds only the
// tween's id, and reads inactive once the tween finished or was killed; every call on an inactive
// handle does nothing. Settings are made right after creation, chained:
//
//   Tween t = Tweens::Move(transform, end, 0.5f).SetEase(Ease::Linear).OnComplete([this] { Arrive(); });
//
// A tween plays in the current world's tween update (frame phase 6, before timed sequences resume).

#include <cstdint>
#include <functional>

#include "engine/core/Coroutine.h"
#include "engine/tween/Ease.h"

namespace engine {

class Object;
class TweenManager;

/// How a looping tween begins its next cycle.
enum class LoopType : uint8_t {
    Restart,      ///< from the start again
    Yoyo,         ///< backwards, then forwards again
    Incremental,  ///< onwards from the end by the same change (single tweens; sequences restart)
};

/// How a rotate tween reads its end angles.
enum class RotateMode : uint8_t {
    Fast,           ///< to the end orientation the shortest way (at most half a turn per axis)
    FastBeyond360,  ///< the literal Euler angles from the current ones: (0, 360, 0) is one full turn
};

class Tween {
public:
    constexpr Tween() = default;

    /// Not yet finished and not killed.
    bool IsActive() const;
    /// Active and not paused (a tween in its delay counts as playing).
    bool IsPlaying() const;
    /// Stops the tween. With `complete`, it first jumps to its end value and runs OnComplete (an endless
    /// tween ends its current loop; a sequence skips its inner callbacks on the way). OnKill runs either way.
    void Kill(bool complete = false);
    /// Kill(true).
    void Complete() { Kill(true); }
    void Pause();
    void Play();

    /// Curve of the progress (default OutQuad; a sequence's curve warps its whole timeline, default Linear).
    Tween& SetEase(Ease ease);
    /// Seconds to wait before playing, once (not before each loop).
    Tween& SetDelay(float seconds);
    /// Number of cycles, −1 for endless; loops < −1 read as −1 and 0 as 1.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    /// True: advance on unscaled (real) time, so it plays on while the time scale is 0.
    Tween& SetUpdate(bool unscaledTime);
    /// The object the tween works on: Tweens::Kill / IsTweening find it by this, and the tween is
    /// killed without further callbacks once the object is freed. The shortcuts in Tweens.h set it.
    Tween& SetTarget(const Object* target);
    /// Runs after every update in which the tween played (not while it waits out its delay or is paused).
    Tween& OnUpdate(std::function<void()> callback);
    /// Runs once, in the update that reaches the end value (or from Kill(true)).
    Tween& OnComplete(std::function<void()> callback);
    /// Runs once when the tween ends for any reason except its target being freed or the world ending.
    Tween& OnKill(std::function<void()> callback);

    /// `co_await tween.WaitForCompletion();` inside a timed sequence: resumes in the timed-sequence phase
    /// of the first later frame in which the tween is no longer active (finished or killed).
    auto WaitForCompletion() const;

    /// The tween's id; 0 for an empty handle. Ids are never reused.
    uint64_t Id() const { return id_; }
    friend bool operator==(const Tween& a, const Tween& b) { return a.id_ == b.id_; }

protected:
    friend class TweenManager;
    explicit Tween(uint64_t id) : id_(id) {}

    uint64_t id_ = 0;
};

inline auto Tween::WaitForCompletion() const {
    return WaitUntil([tween = *this] { return !tween.IsActive(); });
}

}  // namespace engine
