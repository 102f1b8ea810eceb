#pragma once
// A pickup worth 5 towards the run's reward. Taken once by the character, with or without a body:
// Earned += 5, trigger disabled, model hidden, effect shown, "collect" played, and the pop ("+5", what
// the gem paid) shown where it was.

#include "engine/state/WorldLocal.h"
#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/physics/Collider.h"
#include "engine/render/TextMesh.h"

class Gem final : public engine::Component {
public:
    /// What one gem adds to Earned.
    static constexpr int VALUE = 5;
    /// Gems earned in the current run: 0 at program start, reset when a level is set up, read by the
    /// finish line and the result screen.
    static inline engine::WorldLocal<int> Earned{0};

    engine::Handle<engine::GameObject> model;
    /// The pickup effect.
    engine::Handle<engine::GameObject> fx;
    /// The text that pops up on pickup; given the gem's VALUE on the first frame.
    engine::Handle<engine::TextMesh> pop;
    /// Looked up on its first frame.
    engine::Handle<engine::Collider> col;

    /// Hides the effect and the pop; col := the collider on this object.
    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;

    static void Reflect(engine::TypeInfo<Gem>& t) {
        t.Field("model", &Gem::model).Field("fx", &Gem::fx).Field("pop", &Gem::pop);
    }
};
