#pragma once
// What a single tween animates: the value it captures when it starts and how it applies an eased
// progress. Tweens::To and the shortcuts in Tweens.h build these; game code does not use them directly.

#include <functional>
#include <utility>

#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine::detail {

class TweenValue {
public:
    virtual ~TweenValue() = default;
    /// Reads the start value; called once, when the tween first plays (after its delay).
    virtual void Capture() {}
    /// Applies the eased progress (0 = start, 1 = end, beyond for overshooting curves).
    /// `increment` counts the loops already added on by incremental looping (0 otherwise).
    virtual void Apply(float eased, int increment) = 0;
    /// Whether Apply only writes the value it is given, so a step left out leaves no trace once a
    /// later one is applied (a caller's setter might count or react, so it does not).
    virtual bool OnlyWritesValue() const { return true; }
};

// Interpolation of each animatable type, beyond the ends for overshooting curves.
inline float TweenLerp(float a, float b, float t) { return a + (b - a) * t; }
inline Vector2 TweenLerp(Vector2 a, Vector2 b, float t) { return Vector2::LerpUnclamped(a, b, t); }
inline Vector3 TweenLerp(Vector3 a, Vector3 b, float t) { return Vector3::LerpUnclamped(a, b, t); }
inline Color TweenLerp(Color a, Color b, float t) { return Color::LerpUnclamped(a, b, t); }
inline Quaternion TweenLerp(Quaternion a, Quaternion b, float t) { return Quaternion::SlerpUnclamped(a, b, t); }

// The value after `loops` incremental loops: each loop moves start and end on by (end − start).
template <class T>
T TweenIncrement(T value, T from, T to, int loops) {
    return value + (to - from) * static_cast<float>(loops);
}
/// Rotations do not accumulate: incremental looping repeats them like Restart.
inline Quaternion TweenIncrement(Quaternion value, Quaternion, Quaternion, int) { return value; }

/// The value at eased progress `eased` after `loops` incremental loops. The ends are exact, so a
/// finished tween leaves precisely its end (or start) value.
template <class T>
T TweenValueAt(T from, T to, float eased, int loops) {
    T v = eased == 1 ? to : (eased == 0 ? from : TweenLerp(from, to, eased));
    return loops != 0 ? TweenIncrement(v, from, to, loops) : v;
}

/// A value read and written through functions. Without a getter, `from` is fixed at creation.
template <class T>
class FunctionTweenValue final : public TweenValue {
public:
    FunctionTweenValue(std::function<T()> getter, std::function<void(T)> setter, T from, T to)
        : getter_(std::move(getter)), setter_(std::move(setter)), from_(from), to_(to) {}

    void Capture() override {
        if (getter_) from_ = getter_();
    }
    void Apply(float eased, int increment) override {
        setter_(TweenValueAt(from_, to_, eased, increment));
    }
    bool OnlyWritesValue() const override { return false; }

private:
    std::function<T()> getter_;
    std::function<void(T)> setter_;
    T from_, to_;
};


}  // namespace engine::detail
