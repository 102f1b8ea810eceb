/*
 * Fills in the gate's formula step with the body's height calculation.
 */
#include "level/TallGate.h"

#include "player/Player.h"

void TallGate::ApplyFormula(Player& body) { body.CalculateTall(calculation); }
