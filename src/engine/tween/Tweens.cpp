/*
 * Builds the values that tweens animate and hands them to the current TweenManager together with a
 * duration and, where there is one, a target. Most shortcuts go through PropertyTween with a pair
 * of accessors, the Value overloads through ValueTween, and Jump through a value class of its own.
 * In each case a lambda constructs the value directly in the slot it is given. Capture later reads
 * the start, and Apply writes each eased step. When a tween cannot be made, the caller gets an
 * empty handle.
 */
#include "engine/tween/Tweens.h"

#include <cmath>
#include <string>
#include <type_traits>

#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {

namespace {

// Hops along the straight path from the start captured when the tween begins to `end`.
class JumpTweenValue final : public detail::TweenValue {
public:
    JumpTweenValue(Transform* target, Vector3 end, float height, int jumps)
        : target_(target), end_(end), height_(height), jumps_(jumps < 1 ? 1 : jumps) {}

    void Capture() override {
        // The handle is resolved on each use instead of keeping a raw pointer, since the transform
        // can be freed while the tween waits or plays.
        if (Transform* t = target_.Get()) start_ = t->GetPosition();
    }
    void Apply(float eased, int increment) override {
        Transform* t = target_.Get();
        if (!t) return;
        Vector3 p = end_;
        // At exactly 1 the position stays `end_` itself, free of rounding from the interpolation.
        if (eased != 1) {
            p = Vector3::LerpUnclamped(start_, end_, eased);
            // The hop under way (the first or last one beyond the ends of overshooting curves), as a
            // parabola 4u(1 − u) that is 0 at the hop's ends and 1 at its middle.
            const float k = eased * static_cast<float>(jumps_);
            // With 2 jumps, progress 0.75 gives k = 1.5, hop 1 and u = 0.5, the full height. The
            // clamp matters for overshoot: at 1.1, k = 2.2 stays in hop 1 with u = 1.2, so the arc
            // carries on below the path (−0.96 of the height) instead of starting a third hop.
            const float hop = std::fmin(std::fmax(std::floor(k), 0.0f), static_cast<float>(jumps_ - 1));
            const float u = k - hop;
            p.y += height_ * 4 * u * (1 - u);
        }
        // Each incremental loop begins where the previous one ended: from x = 0 to x = 3, the
        // third loop (increment 2) is moved on by 6.
        if (increment != 0) p += (end_ - start_) * static_cast<float>(increment);
        t->SetPosition(p);
    }

private:
    Handle<Transform> target_;
    Vector3 start_, end_;
    float height_;
    int jumps_;
};

// Makes a tween with a fixed start and no target. `caller` names the public function in the log,
// as all Value overloads share this code.
template <class T>
Tween ValueTween(T from, T to, float duration, std::function<void(T)> onStep, const char* caller) {
    TweenManager* manager = TweenManager::Require(caller);
    if (!manager) return {};
    if (!onStep) {
        Log::Error(std::string(caller) + ": no step callback, so the value would go nowhere; no tween was made");
        return {};
    }
    return manager->Add(
        [&](detail::TweenValueSlot& slot) {
            // With a null getter, Capture leaves `from` as given. onStep is moved out here, so
            // this builder can serve for one call only.
            slot.Emplace<detail::FunctionTweenValue<T>>(nullptr, std::move(onStep), from, to);
        },
        duration, nullptr);
}

// One property of a component, read and written through its handle by the stateless accessors
// `Get` and `Set` (no std::function, so the value fits its record's slot). The manager checks the
// target before every step; the null checks here only keep the accessors total.
template <class T, class C, class Get, class Set>
class PropertyTweenValue final : public detail::TweenValue {
public:
    // from_ begins as `end` just to hold a defined value; Capture replaces it when the tween first
    // plays.
    PropertyTweenValue(C* target, T end) : target_(target), from_(end), to_(end) {}

    void Capture() override {
        if (C* c = target_.Get()) from_ = Get{}(*c);
    }
    void Apply(float eased, int increment) override {
        C* c = target_.Get();
        if (!c) return;
        // The accessors have no state, so a fresh Get or Set is made at each use and none is
        // stored. TweenValueAt returns the exact ends at progress 0 and 1.
        Set{}(*c, detail::TweenValueAt(from_, to_, eased, increment));
    }

private:
    Handle<C> target_;
    T from_, to_;
};

// T is named by the caller, the other types are deduced. The two accessor arguments are unnamed
// because just their types are needed.
template <class T, class C, class Get, class Set>
Tween PropertyTween(C* target, T end, float duration, Get, Set, const char* caller) {
    // An accessor with captures would lose them, because PropertyTweenValue creates its own from
    // the type alone.
    static_assert(std::is_empty_v<Get> && std::is_empty_v<Set>, "the accessors are captureless lambdas");
    if (!target) {
        Log::Error(std::string(caller) + ": the target is null; no tween was made");
        return {};
    }
    TweenManager* manager = TweenManager::Require(caller);
    if (!manager) return {};
    // Capturing by reference is enough: TweenValueMaker refers to this lambda just for the
    // duration of the Add call.
    return manager->Add(
        [&](detail::TweenValueSlot& slot) { slot.Emplace<PropertyTweenValue<T, C, Get, Set>>(target, end); },
        duration, target);
}

}  // namespace

Tween Tweens::Add(detail::TweenValueMaker makeValue, float duration, const Object* target, const char* caller) {
    TweenManager* manager = TweenManager::Require(caller);
    return manager ? manager->Add(makeValue, duration, target) : Tween{};
}

Tween Tweens::Value(float from, float to, float duration, std::function<void(float)> onStep) {
    return ValueTween(from, to, duration, std::move(onStep), "Tweens::Value");
}
Tween Tweens::Value(Vector2 from, Vector2 to, float duration, std::function<void(Vector2)> onStep) {
    return ValueTween(from, to, duration, std::move(onStep), "Tweens::Value");
}
Tween Tweens::Value(Vector3 from, Vector3 to, float duration, std::function<void(Vector3)> onStep) {
    return ValueTween(from, to, duration, std::move(onStep), "Tweens::Value");
}
Tween Tweens::Value(Color from, Color to, float duration, std::function<void(Color)> onStep) {
    return ValueTween(from, to, duration, std::move(onStep), "Tweens::Value");
}
Tween Tweens::Value(Quaternion from, Quaternion to, float duration, std::function<void(Quaternion)> onStep) {
    return ValueTween(from, to, duration, std::move(onStep), "Tweens::Value");
}

Tween Tweens::Move(Transform* target, Vector3 end, float duration) {
    return PropertyTween<Vector3>(
        target, end, duration, [](Transform& t) { return t.GetPosition(); },
        [](Transform& t, Vector3 v) { t.SetPosition(v); }, "Tweens::Move");
}

Tween Tweens::MoveLocal(Transform* target, Vector3 end, float duration) {
    return PropertyTween<Vector3>(
        target, end, duration, [](Transform& t) { return t.GetLocalPosition(); },
        [](Transform& t, Vector3 v) { t.SetLocalPosition(v); }, "Tweens::MoveLocal");
}

Tween Tweens::Jump(Transform* target, Vector3 end, float jumpHeight, int jumps, float duration) {
    if (!target) {
        Log::Error("Tweens::Jump: the target is null; no tween was made");
        return {};
    }
    // Goes through Tweens::Add, which looks up the manager; the null target was already reported
    // above.
    return Add([&](detail::TweenValueSlot& slot) { slot.Emplace<JumpTweenValue>(target, end, jumpHeight, jumps); },
               duration, target, "Tweens::Jump");
}

Tween Tweens::Scale(Transform* target, Vector3 end, float duration) {
    return PropertyTween<Vector3>(
        target, end, duration, [](Transform& t) { return t.GetLocalScale(); },
        [](Transform& t, Vector3 v) { t.SetLocalScale(v); }, "Tweens::Scale");
}

Tween Tweens::Rotate(Transform* target, Vector3 end, float duration, RotateMode mode) {
    // Interpolates the three angles as plain numbers, so a turn from 0 to 720 degrees spins twice.
    // As a quaternion the same end equals no rotation at all. Incremental loops also add up in
    // this form, while the quaternion form repeats them.
    if (mode == RotateMode::FastBeyond360)
        return PropertyTween<Vector3>(
            target, end, duration, [](Transform& t) { return t.GetEulerAngles(); },
            [](Transform& t, Vector3 v) { t.SetEulerAngles(v); }, "Tweens::Rotate");
    return PropertyTween<Quaternion>(
        target, Quaternion::Euler(end), duration, [](Transform& t) { return t.GetRotation(); },
        [](Transform& t, Quaternion q) { t.SetRotation(q); }, "Tweens::Rotate");
}

Tween Tweens::RotateLocal(Transform* target, Vector3 end, float duration, RotateMode mode) {
    // The same choice as in Rotate, on the angles relative to the parent.
    if (mode == RotateMode::FastBeyond360)
        return PropertyTween<Vector3>(
            target, end, duration, [](Transform& t) { return t.GetLocalEulerAngles(); },
            [](Transform& t, Vector3 v) { t.SetLocalEulerAngles(v); }, "Tweens::RotateLocal");
    return PropertyTween<Quaternion>(
        target, Quaternion::Euler(end), duration, [](Transform& t) { return t.GetLocalRotation(); },
        [](Transform& t, Quaternion q) { t.SetLocalRotation(q); }, "Tweens::RotateLocal");
}

Tween Tweens::Fade(CanvasGroup* target, float end, float duration) {
    return PropertyTween<float>(
        target, end, duration, [](CanvasGroup& g) { return g.alpha; }, [](CanvasGroup& g, float a) { g.alpha = a; },
        "Tweens::Fade");
}

// Without a manager the handle is empty, and each building call on it then logs a warning and
// changes nothing.
TweenSequence Tweens::Sequence() {
    TweenManager* manager = TweenManager::Require("Tweens::Sequence");
    return manager ? manager->AddSequence() : TweenSequence{};
}

// Uses Current, not Require, as do the functions below: with no manager there is nothing to kill
// or count, and the answer is simply 0 or false. The target is matched by its instance id, so a
// null one must be ruled out first.
int Tweens::Kill(const Object* target, bool complete) {
    TweenManager* manager = TweenManager::Current();
    return manager && target ? manager->KillTarget(target->GetInstanceId(), complete) : 0;
}

bool Tweens::IsTweening(const Object* target) {
    TweenManager* manager = TweenManager::Current();
    return manager && target && manager->IsTweening(target->GetInstanceId());
}

int Tweens::KillAll(bool complete) {
    TweenManager* manager = TweenManager::Current();
    return manager ? manager->KillAll(complete) : 0;
}

size_t Tweens::ActiveCount() {
    TweenManager* manager = TweenManager::Current();
    return manager ? manager->ActiveCount() : 0;
}

}  // namespace engine
