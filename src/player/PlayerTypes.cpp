/*
 * Enters the classes of the player's components in the content type registry, with one call per
 * class.
 */
#include "player/PlayerTypes.h"

#include "engine/content/FieldCode.h"
#include "engine/content/TypeRegistry.h"
#include "player/BodyAnchor.h"
#include "player/CameraController.h"
#include "player/ConnectBone.h"
#include "player/Player.h"
#include "player/PlayerController.h"
#include "player/PlayerLoader.h"
#include "player/ProceduralBody.h"
#include "player/SplineController.h"

void RegisterPlayerTypes() {
    // Register takes the class as a template argument, so a new component needs its header
    // included above as well as a line here.
    engine::TypeRegistry::Register<BodyAnchor>();
    engine::TypeRegistry::Register<CameraController>();
    engine::TypeRegistry::Register<ConnectBone>();
    engine::TypeRegistry::Register<Player>();
    engine::TypeRegistry::Register<PlayerController>();
    engine::TypeRegistry::Register<PlayerLoader>();
    engine::TypeRegistry::Register<ProceduralBody>();
    engine::TypeRegistry::Register<SplineController>();
}
