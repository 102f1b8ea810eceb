#pragma once
// Base of the gates that carry one formula for one of the body's values (TallGate, WeightGate): the
// formula shown as 3D text on a red panel (reducing: it contains "/" or "-") or a blue one, and a
// single use. The first contact by the character deactivates the gate's object whether or not a body
// is found; with a body the formula is applied and "punch" (reducing) or "bubble" plays. The pass
// bursts in the colour of the panel shown (redFx or blueFx, at the gate's place): the effects leave
// the gate on its first frame for its parent, since a gate's pass hides everything below it.

#include <string>

#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Collider.h"
#include "engine/render/TextMesh.h"

class Player;

class FormulaGate : public engine::Component {
public:
    /// The formula (grammar in Formula.h).
    std::string calculation;
    /// Shows the formula's display text.
    engine::Handle<engine::TextMesh> calculationTextMesh;
    /// The panel shown for reducing formulas.
    engine::Handle<engine::GameObject> red;
    /// The panel shown for the others.
    engine::Handle<engine::GameObject> blue;
    /// The pass effects of a red and of a blue gate, hidden until the pass.
    engine::Handle<engine::GameObject> redFx;
    engine::Handle<engine::GameObject> blueFx;

    /// Applies the display rule, so the panel and text always match the formula as loaded.
    void OnEnable() override;
    /// Hides the pass effects and moves them out from under the gate, keeping their offset to it.
    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;

    /// Text := the display text of `calculation`; exactly one panel shown (see GateDisplay).
    void ApplyDisplay();

    static void Reflect(engine::TypeInfo<FormulaGate>& t) {
        t.Field("calculation", &FormulaGate::calculation)
            .Field("calculationTextMesh", &FormulaGate::calculationTextMesh)
            .Field("red", &FormulaGate::red)
            .Field("blue", &FormulaGate::blue)
            .Field("redFx", &FormulaGate::redFx)
            .Field("blueFx", &FormulaGate::blueFx);
    }

    /// The pass effect for this gate's formula (red for a reducing one), or nullptr.
    engine::GameObject* PassFx() const;

protected:
    /// Hands `calculation` to the body's height or girth.
    virtual void ApplyFormula(Player& body) = 0;

private:
    /// Where each effect sat in the gate's space before it left.
    engine::Vector3 redFxOffset_;
    engine::Vector3 blueFxOffset_;
};
