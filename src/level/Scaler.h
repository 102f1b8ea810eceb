#pragma once
// A pickup with one formula for each of the body's values. Taken once by the character (its trigger
// is disabled, the model hidden, the effect shown and left visible); with a body it applies girth
// first, then height (both animations run together) and plays "hit-03".

#include <string>

#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/physics/Collider.h"

class Scaler final : public engine::Component {
public:
    std::string calculationTall;
    std::string calculationWeight;
    /// The visible pickup.
    engine::Handle<engine::GameObject> model;
    /// The effect shown when it is taken.
    engine::Handle<engine::GameObject> fx;
    /// The scaler's own trigger, looked up on its first frame.
    engine::Handle<engine::Collider> col;

    /// Hides the effect; col := the collider on this object.
    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;

    static void Reflect(engine::TypeInfo<Scaler>& t) {
        t.Field("calculationTall", &Scaler::calculationTall)
            .Field("calculationWeight", &Scaler::calculationWeight)
            .Field("model", &Scaler::model)
            .Field("fx", &Scaler::fx);
    }
};
