#pragma once
// A pad that makes the character jump. Used up by the first contact of the character, even when the
// contact's object has no movement controller to jump with; other contacts are ignored. When the jump
// it started lands, dust bursts at the character's feet.

#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/physics/Collider.h"

class PlayerController;

class Kicker final : public engine::Component {
public:
    /// The landing dust, hidden until the landing.
    engine::Handle<engine::GameObject> dust;
    /// Looked up on its first frame.
    engine::Handle<engine::Collider> col;

    /// col := the collider on this object; hides the dust.
    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;
    /// Watches the jump it started for its landing.
    void Update() override;

    static void Reflect(engine::TypeInfo<Kicker>& t) { t.Field("dust", &Kicker::dust); }

private:
    /// The character it threw, until it lands.
    engine::Handle<PlayerController> jumper_;
    bool airborne_ = false;
};
