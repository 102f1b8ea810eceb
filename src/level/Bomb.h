#pragma once
// A hazard that hits both of the body's values with one formula. Taken once by the character (its
// trigger is disabled, the model hidden, the explosion shown); with a body it applies the formula to
// girth, then to height, and plays "explosion".

#include <string>

#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/physics/Collider.h"

class Bomb final : public engine::Component {
public:
    /// Applied to both values.
    std::string calculation;
    engine::Handle<engine::GameObject> model;
    /// The explosion.
    engine::Handle<engine::GameObject> fx;
    /// Looked up on its first frame.
    engine::Handle<engine::Collider> col;

    /// Hides the explosion; col := the collider on this object.
    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;

    static void Reflect(engine::TypeInfo<Bomb>& t) {
        t.Field("calculation", &Bomb::calculation).Field("model", &Bomb::model).Field("fx", &Bomb::fx);
    }
};
