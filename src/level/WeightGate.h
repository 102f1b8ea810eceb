#pragma once
// A gate that applies its formula to the body's girth (see FormulaGate).

#include "level/FormulaGate.h"

class WeightGate final : public FormulaGate {
public:
    static void Reflect(engine::TypeInfo<WeightGate>& t) { t.Inherit<FormulaGate>(); }

protected:
    void ApplyFormula(Player& body) override;
};
