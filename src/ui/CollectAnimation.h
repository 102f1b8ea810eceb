#pragma once
// A reward being collected on screen: a burst of icons springs out from this object, then the icons
// fly one after another to `target` and vanish on arrival. Each arrival reports the icon's progress
// (0 for the first, 1 for the last), so a listener can count a display up; the end is reported once.
//
// The object's first child is the icon template (a UI object with the icon's picture); `amount`
// copies of it are made at creation and reused by every run. On screen, world positions are screen
// pixels (see engine::RectTransform), so the burst's `radius` is in this object's local units (canvas
// pixels below an unscaled parent) and `moveSpeed` in screen pixels a second.
//
// Timeline of a run with n icons and flight time f = distance ÷ speed: every icon bursts out over
// EXPLODE_TIME; icon i starts its flight at EXPLODE_TIME + FLIGHT_INTERVAL × i and arrives f later;
// the end fires at f + EXPLODE_TIME + END_STEP × n on unscaled time, which with several icons comes
// before the last arrivals (with 10 icons, 0.22 s before the last).
//
//   {"type": "CollectAnimation", "fields": {"target": {"ref": "Canvas/Balance/Icon"}, "amount": 10,
//     "radius": 160, "stepEvent": [{"ref": "Canvas", "type": "ResultScene", "method": "OnCollectStep"}]}}

#include <functional>
#include <vector>

#include "engine/content/EventHook.h"
#include "engine/content/MethodRef.h"
#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"

class CollectAnimation final : public engine::Component {
public:
    /// Seconds of the burst.
    static constexpr float EXPLODE_TIME = 0.6f;
    /// Seconds between the starts of two icons' flights.
    static constexpr float FLIGHT_INTERVAL = 0.08f;
    /// Seconds per icon added to the end timer.
    static constexpr float END_STEP = 0.05f;

    /// Where the icons fly; its world position is read once, when Collect starts.
    engine::Handle<engine::Transform> target;
    /// Number of icons made at creation; at least 2 for progress values between 0 and 1.
    int amount = 10;
    /// Radius of the burst, in this object's local units.
    float radius = 10;
    /// Start (with `moveSpeed`, no callbacks) each time the component is enabled, after `delay`.
    bool autoStart = false;
    /// Fired when a run ends, after Collect's onComplete.
    engine::EventHook completeEvent;
    /// Listeners called at each arrival, after Collect's onStep, with the icon's progress as their float
    /// argument (a listener without an argument is called plainly).
    std::vector<engine::MethodRef> stepEvent;
    /// Flight speed of the automatic start and of Play, in world units a second.
    float moveSpeed = 1000;
    /// Seconds of unscaled time before the automatic start.
    float delay = 0;
    /// The icon copies, in creation order.
    std::vector<engine::Handle<engine::Transform>> icons;

    /// Makes the icons from the first child (which is deactivated). Fewer than two icons cannot spread
    /// their progress over 0 to 1: each then reports 1, after one warning here.
    void Awake() override;
    /// The automatic start, when autoStart: at once with `delay` 0, else after `delay` unscaled seconds.
    void OnEnable() override;

    /// Runs the animation once (see the top of this file); onComplete and onStep may be empty. A run
    /// does not stop an earlier one: two runs overlap on the same icons. Without a target the icons fly
    /// back to this object (after a warning), so the callbacks still come.
    void Collect(std::function<void()> onComplete = {}, std::function<void(float)> onStep = {},
                 float moveSpeed = 1000);
    /// Collect with the field moveSpeed and no callbacks: for content (a button's onClick).
    void Play() { Collect({}, {}, moveSpeed); }

    /// Progress reported by icon `index` of `count`: index ÷ (count − 1), and 1 when count < 2.
    static float Progress(int index, int count);

    /// The most icons content may ask one animation for (each is an object with its own tween).
    static constexpr int MAX_AMOUNT = 1000;

    static void Reflect(engine::TypeInfo<CollectAnimation>& t) {
        t.Field("target", &CollectAnimation::target)
            .Field("amount", &CollectAnimation::amount, 0, MAX_AMOUNT)
            .Field("radius", &CollectAnimation::radius)
            .Field("autoStart", &CollectAnimation::autoStart)
            .Field("completeEvent", &CollectAnimation::completeEvent)
            .Field("stepEvent", &CollectAnimation::stepEvent)
            .Field("moveSpeed", &CollectAnimation::moveSpeed)
            .Field("delay", &CollectAnimation::delay)
            .Method("Play", &CollectAnimation::Play);
    }

private:
    engine::Coroutine IEAutoStart(float seconds);
    engine::Coroutine IEEnd(float seconds, std::function<void()> onComplete);
    /// onStep, then the stepEvent listeners, with `progress`.
    void Step(const std::function<void(float)>& onStep, float progress) const;
};
