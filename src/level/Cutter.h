#pragma once
// A blade that slices height off the character and drops the severed piece of body. Armed until a
// contact of the character finds a body: then the piece (girth and skin of the body) appears under
// the character, "cut" is traced at error level, the formula is applied to height, "tearing" plays
// and the trigger is disabled. A tagged contact without a body leaves the cutter armed.

#include <string>

#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/physics/Collider.h"
#include "engine/render/SkinnedMeshRenderer.h"

class Cutter final : public engine::Component {
public:
    /// Height formula.
    std::string calculation;
    /// The severed piece of body, hidden until a cut.
    engine::Handle<engine::SkinnedMeshRenderer> fx;
    /// Looked up on its first frame.
    engine::Handle<engine::Collider> col;

    /// Hides the piece; col := the collider on this object.
    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;

    static void Reflect(engine::TypeInfo<Cutter>& t) {
        t.Field("calculation", &Cutter::calculation).Field("fx", &Cutter::fx);
    }
};
