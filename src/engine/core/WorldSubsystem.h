#pragma once
// An engine module that takes part in the frame (input, physics, tweens, timed sequences, rendering).
// Each hook runs at its fixed place in World::Frame; see the frame function for the order.
//
// Within one phase the modules run in the order of their kind below, however late each was made: a
// module made on first use (the ads' overlay at the first ad, physics at the first collider) takes its
// place in the list rather than the end of it.

namespace engine {

class Component;

/// Every kind of module, in the order a phase calls them. Where a phase has several, the reason:
/// - input: the pointer is polled before the screen UI reads it, and the UI hit-tests before the ads'
///   overlay, which takes what the UI leaves;
/// - timed sequences: analytics callbacks before the ads' clock (neither reads the other);
/// - render: the 3D frame, then the screen UI over it, then the developer overlay over both;
/// - end of frame: screenshots of the drawn frame before runnables posted for the UI thread.
enum class SubsystemOrder {
    Input,
    UiEvents,
    AdOverlay,
    Physics,
    Tweens,
    AnalyticsNotifier,
    AdsClock,
    Animation,
    Audio,
    Haptics,
    Renderer,
    UiRenderer,
    DebugGui,
    JavaUiThread,
    /// A module a test or benchmark adds to watch the frame: after every engine module of each phase.
    Test,
};

class WorldSubsystem {
public:
    virtual ~WorldSubsystem() = default;

    /// Its place within each phase; fixed for the module's life.
    virtual SubsystemOrder Order() const = 0;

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

    /// Outside the frame, before a reader of every object's transform (a hash): bring up to date what
    /// the module lets wait (values of objects far from the camera).
    virtual void Settle() {}

    /// A component's object was deactivated, or the component is about to be destroyed:
    /// anything running on its behalf stops now.
    virtual void OnComponentStopped(Component& /*component*/) {}
    /// The component is about to be freed (after its OnDestroy).
    virtual void OnComponentDestroyed(Component& /*component*/) {}
};

}  // namespace engine
