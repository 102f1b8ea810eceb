/*
 * Puts eight track types into the content type registry in one call, each named at compile time as
 * a template argument.
 */
#include "track/TrackTypes.h"

#include "engine/content/FieldCode.h"
#include "engine/content/TypeRegistry.h"
#include "track/ElementData.h"
#include "track/EnableDepth.h"
#include "track/EnvironmentPart.h"
#include "track/EnvironmentSettings.h"
#include "track/GroupElement.h"
#include "track/Road.h"
#include "track/RoadMarkings.h"
#include "track/SolidRoad.h"

// A new track type needs both its include above and a line here; the last two are qualified
// because they live in RoadCreator.
void RegisterTrackTypes() {
    engine::TypeRegistry::Register<ElementData>();
    engine::TypeRegistry::Register<EnableDepth>();
    engine::TypeRegistry::Register<EnvironmentPart>();
    engine::TypeRegistry::Register<EnvironmentSettings>();
    engine::TypeRegistry::Register<GroupElement>();
    engine::TypeRegistry::Register<Road>();
    engine::TypeRegistry::Register<RoadCreator::RoadMarkings>();
    engine::TypeRegistry::Register<RoadCreator::SolidRoad>();
}
