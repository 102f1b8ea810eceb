#pragma once
// Making tweens, and finding and killing them by target. Every tween belongs to the current world
// and starts with the OutQuad curve; shortcuts on a Transform or CanvasGroup make it their target,
// so the tween ends quietly (no further callback) if that target is freed. Tweens on an inactive
// object keep playing, as in other game tweening libraries; kill them if that is not wanted.
//
//   Tweens::Move(root, point, 3.5f).SetEase(Ease::Linear);
//   Tweens::Value(from, to, 0.45f, [this](float v) { tall = v; }).SetTarget(this).OnComplete([this] { Land(); });
//   co_await Tweens::Jump(root, kick, 2.0f, 1, 1.8f).WaitForCompletion();
//
// A Value or To tween has no target unless SetTarget gives it one: give it the component its
// callbacks use, so they cannot outlive it.

#include <functional>
#include <type_traits>

#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenSequence.h"
#include "engine/tween/TweenValue.h"
#include "engine/tween/TweenValueSlot.h"

namespace engine {

class CanvasGroup;
class Object;
class Transform;

class Tweens {
public:
    /// From `from` to `to` over `duration` seconds, calling `onStep` with each new value.
    static Tween Value(float from, float to, float duration, std::function<void(float)> onStep);
    static Tween Value(Vector2 from, Vector2 to, float duration, std::function<void(Vector2)> onStep);
    static Tween Value(Vector3 from, Vector3 to, float duration, std::function<void(Vector3)> onStep);
    static Tween Value(Color from, Color to, float duration, std::function<void(Color)> onStep);
    /// Rotations take the shortest arc.
    static Tween Value(Quaternion from, Quaternion to, float duration, std::function<void(Quaternion)> onStep);

    /// From whatever `getter` reads when the tween starts to `end`, written through `setter`
    /// (T: float, Vector2, Vector3, Color or Quaternion). E.g. an image's fill amount.
    template <class T>
        requires requires(T a) { detail::TweenLerp(a, a, 0.0f); }
    static Tween To(std::type_identity_t<std::function<T()>> getter,
                    std::type_identity_t<std::function<void(T)>> setter, T end, float duration) {
        return Add(
            [&](detail::TweenValueSlot& slot) {
                slot.Emplace<detail::FunctionTweenValue<T>>(std::move(getter), std::move(setter), T{}, end);
            },
            duration, nullptr, "Tweens::To");
    }

    /// World position to `end`.
    static Tween Move(Transform* target, Vector3 end, float duration);
    static Tween MoveLocal(Transform* target, Vector3 end, float duration);
    /// World position to `end` in `jumps` hops: even progress along the straight path from the start,
    /// plus per hop a parabola rising `jumpHeight` above it. The ease applies to the whole time.
    static Tween Jump(Transform* target, Vector3 end, float jumpHeight, int jumps, float duration);
    /// Local scale to `end`.
    static Tween Scale(Transform* target, Vector3 end, float duration);
    static Tween Scale(Transform* target, float end, float duration) {
        return Scale(target, Vector3{end, end, end}, duration);
    }
    /// World rotation to the Euler angles `end` (degrees).
    static Tween Rotate(Transform* target, Vector3 end, float duration, RotateMode mode = RotateMode::Fast);
    static Tween RotateLocal(Transform* target, Vector3 end, float duration, RotateMode mode = RotateMode::Fast);
    /// The group's alpha to `end`.
    static Tween Fade(CanvasGroup* target, float end, float duration);

    /// A new, empty sequence (its timeline curve is Linear until SetEase).
    static TweenSequence Sequence();

    /// Kills every tween whose target is `target` (and every sequence holding one); returns how many.
    static int Kill(const Object* target, bool complete = false);
    /// Whether an active tween (or a tween in an active sequence) has this target.
    static bool IsTweening(const Object* target);
    /// Kills every tween of the current world; returns how many.
    static int KillAll(bool complete = false);
    /// Active top-level tweens in the current world (tests, the developer overlay).
    static size_t ActiveCount();

private:
    static Tween Add(detail::TweenValueMaker makeValue, float duration, const Object* target, const char* caller);
};

}  // namespace engine
