#pragma once
// A gate that applies its formula to the body's height (see FormulaGate).

#include "level/FormulaGate.h"

class TallGate final : public FormulaGate {
public:
    static void Reflect(engine::TypeInfo<TallGate>& t) { t.Inherit<FormulaGate>(); }

protected:
    void ApplyFormula(Player& body) override;
};
