/*
 * Places the object by unclamped interpolation: from 0 to 2, tall 1.5 gives 3.
 */
#include "player/SplineController.h"

#include "engine/core/Transform.h"

void SplineController::LateUpdate() { GetTransform()->SetLocalPosition(start + (end - start) * tall); }
