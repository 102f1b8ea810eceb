/*
 * Fills in the gate's formula step with the body's girth calculation.
 */
#include "level/WeightGate.h"

#include "player/Player.h"

void WeightGate::ApplyFormula(Player& body) { body.CalculateWeight(calculation); }
