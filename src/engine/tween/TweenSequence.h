#pragma once
// A tween made of other tweens laid out on one timeline. Tweens added to a sequence belong to it:
// they play only as the sequence plays, and their own handles stay active while it does (kill the
// sequence, not them). Build it before it first plays; changes after that are refused.
//
//   auto seq = Tweens::Sequence();
//   seq.AppendInterval(1).Append(Tweens::MoveLocal(t, end, 1.25f)).AppendInterval(1)
//      .Append(Tweens::MoveLocal(t, start, 1.25f)).SetLoops(-1);
//
// A tween's delay and loops are part of its length in the sequence, so set them before adding it;
// endless loops play once. Inside a sequence a tween's OnUpdate runs whenever the sequence moves it,
// its OnComplete each time playback passes its end going forwards, and its OnKill never. Callbacks on
// the timeline run when playback passes them going forwards. An ease set on the sequence warps its
// whole timeline (default Linear).

#include <functional>

#include "engine/tween/Tween.h"

namespace engine {

class TweenSequence : public Tween {
public:
    constexpr TweenSequence() = default;

    /// Adds `tween` at the end of the timeline.
    TweenSequence& Append(Tween tween);
    /// Adds `tween` at the same time as the last appended one (or at 0).
    TweenSequence& Join(Tween tween);
    /// Adds `tween` at `atSeconds` on the timeline; the timeline grows if it ends later.
    TweenSequence& Insert(float atSeconds, Tween tween);
    /// Lengthens the timeline by `seconds` of nothing.
    TweenSequence& AppendInterval(float seconds);
    /// Moves everything added so far later by `seconds`.
    TweenSequence& PrependInterval(float seconds);
    /// Calls `callback` when playback reaches the current end of the timeline.
    TweenSequence& AppendCallback(std::function<void()> callback);
    /// Calls `callback` when playback reaches `atSeconds`.
    TweenSequence& InsertCallback(float atSeconds, std::function<void()> callback);

    // The settings of Tween, returning the sequence so that building can go on after them.
    TweenSequence& SetEase(Ease ease) { Tween::SetEase(ease); return *this; }
    TweenSequence& SetDelay(float seconds) { Tween::SetDelay(seconds); return *this; }
    TweenSequence& SetLoops(int loops, LoopType type = LoopType::Restart) {
        Tween::SetLoops(loops, type);
        return *this;
    }
    TweenSequence& SetUpdate(bool unscaledTime) { Tween::SetUpdate(unscaledTime); return *this; }
    TweenSequence& SetTarget(const Object* target) { Tween::SetTarget(target); return *this; }
    TweenSequence& OnUpdate(std::function<void()> callback) { Tween::OnUpdate(std::move(callback)); return *this; }
    TweenSequence& OnComplete(std::function<void()> callback) { Tween::OnComplete(std::move(callback)); return *this; }
    TweenSequence& OnKill(std::function<void()> callback) { Tween::OnKill(std::move(callback)); return *this; }

private:
    friend class TweenManager;
    explicit TweenSequence(uint64_t id) : Tween(id) {}
};

}  // namespace engine
