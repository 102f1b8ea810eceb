/*
 * Asks the current world, if there is one, to keep the object.
 */
#include "frame/DontDestroy.h"

void DontDestroy::Start() {
    if (engine::World* world = engine::World::Current()) world->KeepAcrossLoads(GetGameObject());
}
