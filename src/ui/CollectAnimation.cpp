/*
 * Plays bursts of pooled icons with tweens and a timer. Awake fills the pool, and Collect, called
 * directly, by Play or by the automatic start, sends each icon out and on to the target. Arrivals
 * go through Step to the callback and listeners, while the end comes from the separate coroutine
 * IEEnd, which does not wait for the tweens.
 */
#include "ui/CollectAnimation.h"

#include <memory>
#include <string>
#include <utility>

#include "engine/content/ObjectCloner.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/math/Vector3.h"
#include "engine/time/Random.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/RectTransform.h"

void CollectAnimation::Awake() {
    engine::GameObject* self = GetGameObject();
    if (self->GetChildCount() == 0) {
        engine::Log::Warning("CollectAnimation on '" + GetName() +
                             "': no icon template; give the object a first child with the icon's picture");
        return;
    }
    engine::GameObject* iconTemplate = self->GetChild(0);
    // Hidden before copying, so the template itself does not show beside its copies.
    iconTemplate->SetActive(false);
    icons.clear();
    for (int i = 0; i < amount; ++i) {
        engine::GameObject* icon = engine::Instantiate(iconTemplate, self);
        if (!icon) break;
        icon->SetActive(false);
        icons.emplace_back(icon->GetTransform());
    }
    if (icons.size() < 2)
        engine::Log::Warning("CollectAnimation on '" + GetName() + "': amount " + std::to_string(amount) +
                             " makes fewer than two icons; each arrival reports progress 1 (set amount to 2 or more)");
}

void CollectAnimation::OnEnable() {
    if (!autoStart) return;
    if (delay > 0)
        StartSequence(IEAutoStart(delay));
    else
        Collect({}, {}, moveSpeed);
}

void CollectAnimation::Collect(std::function<void()> onComplete, std::function<void(float)> onStep, float speed) {
    // Screen positions come from layout, which otherwise runs only when the UI is drawn: a run started
    // in the frame the screen appears must not read positions from before its first layout.
    engine::RectTransform::PlaceChain(*GetGameObject());
    const engine::Vector3 from = GetTransform()->GetPosition();
    // Without a target the goal stays the starting place, so distance and flight time are 0.
    engine::Vector3 to = from;
    if (engine::Transform* goal = target.Get()) {
        engine::RectTransform::PlaceChain(*goal->GetGameObject());
        to = goal->GetPosition();
    } else {
        engine::Log::Warning("CollectAnimation on '" + GetName() +
                             "': no target; the icons fly back to the animation's own place");
    }
    const float distance = engine::Vector3::Distance(from, to);
    float flight = 0;
    if (speed > 0) {
        // A distance of 800 at speed 1000 takes 0.8 seconds.
        flight = distance / speed;
    } else if (distance > 0) {
        engine::Log::Warning("CollectAnimation on '" + GetName() + "': move speed " + std::to_string(speed) +
                             " is not positive; the icons jump to the target");
    }

    const int n = static_cast<int>(icons.size());
    // One copy of the step callback shared by every icon's arrival.
    auto step = std::make_shared<const std::function<void(float)>>(std::move(onStep));
    // The tweens may outlive this component or an icon, so their callbacks hold handles and check
    // them on arrival.
    const engine::Handle<CollectAnimation> me = this;
    for (int i = 0; i < n; ++i) {
        engine::Transform* icon = icons[static_cast<size_t>(i)].Get();
        if (!icon) continue;
        // Activated first: a UI icon's first activation lays it out, which would replace an earlier move.
        icon->GetGameObject()->SetActive(true);
        // An earlier run left the icon at its target, so it starts from the centre again.
        icon->SetLocalPosition(engine::Vector3::Zero());
        engine::Tweens::MoveLocal(icon, engine::Random::InsideUnitSphere() * radius, EXPLODE_TIME);
        const float progress = Progress(i, n);
        // The delay is at least EXPLODE_TIME, so an icon's flight does not start before its burst
        // is due to end.
        engine::Tweens::Move(icon, to, flight)
            .SetDelay(EXPLODE_TIME + FLIGHT_INTERVAL * static_cast<float>(i))
            .OnComplete([me, step, progress, arrived = icons[static_cast<size_t>(i)]] {
                if (const CollectAnimation* self = me.Get()) self->Step(*step, progress);
                if (engine::Transform* t = arrived.Get()) t->GetGameObject()->SetActive(false);
            });
    }
    // Ten icons with a flight of 0.8 seconds end after 0.8 + 0.6 + 0.5 = 1.9 seconds. Icons
    // skipped above still count in n.
    StartSequence(IEEnd(flight + EXPLODE_TIME + END_STEP * static_cast<float>(n), std::move(onComplete)));
}

float CollectAnimation::Progress(int index, int count) {
    // Also keeps the division below away from zero.
    if (count < 2) return 1;
    return static_cast<float>(index) / static_cast<float>(count - 1);
}

engine::Coroutine CollectAnimation::IEAutoStart(float seconds) {
    co_await engine::WaitRealSeconds(seconds);
    // Reads moveSpeed after the wait, so a change made during the delay counts.
    Collect({}, {}, moveSpeed);
}

// Takes onComplete by value: the coroutine keeps its own copy across the wait, when Collect has
// long returned.
engine::Coroutine CollectAnimation::IEEnd(float seconds, std::function<void()> onComplete) {
    co_await engine::WaitRealSeconds(seconds);
    if (onComplete) onComplete();
    completeEvent.Invoke();
}

void CollectAnimation::Step(const std::function<void(float)>& onStep, float progress) const {
    if (onStep) onStep(progress);
    const engine::MethodArg argument = progress;
    // Indexed, with the size read on each pass, because a listener that adds or removes entries
    // would invalidate iterators.
    for (size_t i = 0; i < stepEvent.size(); ++i) {
        // A copy: a listener may change this component's listeners.
        const engine::MethodRef listener = stepEvent[i];
        listener.Invoke(argument);
    }
}
