#pragma once
// An engine module that takes part in the frame (input, physics, tweens, timed sequences, rendering).
// Each hook runs at its fixed place in World::Frame; see the frame function for the order.

namespace engine {

class Component;

class WorldSubsystem {
public:
    virtual ~WorldSubsystem() = default;

    /// Phase 2: read the pointer and keys for this frame.
    virtual void PollInput() {}
    /// Phase 4, once per fixed step after the FixedUpdate hooks: step the simulation.
    virtual void FixedStep(float /*fixedDeltaTime*/) {}
    /// Phase 4, after every subsystem's FixedStep: dispatch the step's contacts to components.
    virtual void DispatchContacts() {}
    /// Phase 6a: advance tweens (scaled and unscaled time) and run their callbacks.
    virtual void UpdateTweens(float /*deltaTime*/, float /*unscaledDeltaTime*/) {}
    /// Phase 6b: resume timed sequences waiting on frames, time, conditions or tweens.
    virtual void ResumeSequences() {}
    /// Phase 6c: pose animated objects for this frame (after everything that moves them by code).
    virtual void Animate(float /*deltaTime*/) {}
    /// Phase 9, before any Render: advance what only draws (particles), after every update of the frame.
    virtual void SimulateEffects(float /*deltaTime*/) {}
    /// Phase 9: draw cameras, screen UI and the debug GUI.
    virtual void Render() {}
    /// Phase 10: resume end-of-frame waits (after rendering, so screen captures see the frame).
    virtual void EndOfFrame() {}

    /// A component's object was deactivated, or the component is about to be destroyed:
    /// anything running on its behalf stops now.
    virtual void OnComponentStopped(Component& /*component*/) {}
    /// The component is about to be freed (after its OnDestroy).
    virtual void OnComponentDestroyed(Component& /*component*/) {}
};

}  // namespace engine
