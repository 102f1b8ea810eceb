#pragma once
// A pad that makes the character jump. Used up by the first contact of the character, even when the
// contact's object has no movement controller to jump with; other contacts are ignored.

#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/physics/Collider.h"

class Kicker final : public engine::Component {
public:
    /// Looked up on its first frame.
    engine::Handle<engine::Collider> col;

    /// col := the collider on this object.
    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;

    static void Reflect(engine::TypeInfo<Kicker>&) {}
};
