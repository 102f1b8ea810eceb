/*
 * Copies the default constants back into the process-wide fog fields, replacing whatever a level
 * has written there.
 */
#include "engine/render/RenderSettings.h"

namespace engine {

void RenderSettings::Reset() {
    fog = DEFAULT_FOG;
    fogMode = DEFAULT_FOG_MODE;
    fogColor = DEFAULT_FOG_COLOR;
    fogDensity = DEFAULT_FOG_DENSITY;
    fogStartDistance = DEFAULT_FOG_START_DISTANCE;
    fogEndDistance = DEFAULT_FOG_END_DISTANCE;
}

}  // namespace engine
