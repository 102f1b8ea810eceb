#include "track/RoadPart.h"

#include "track/EnvironmentPart.h"

// Out of line so the vtable lives in one object file.
RoadPart::~RoadPart() = default;

void RoadPart::SetActiveEnvironment(bool active) {
    for (EnvironmentPart* part : GetComponentsInChildren<EnvironmentPart>(true))
        part->GetGameObject()->SetActive(active);
}
