/*
 * Enters the frame's types in the content type registry, one call per type and no other state
 * touched.
 */
#include "frame/FrameTypes.h"

#include "engine/content/FieldCode.h"
#include "engine/content/TypeRegistry.h"
#include "frame/CoolPool.h"
#include "frame/DontDestroy.h"
#include "frame/EventManager.h"
#include "frame/GameConst.h"
#include "frame/LoadingPanel.h"
#include "frame/SceneMaster.h"
#include "frame/SimplePool.h"
#include "frame/StateManager.h"

void RegisterFrameTypes() {
    engine::TypeRegistry::Register<CoolPool>();
    engine::TypeRegistry::Register<DontDestroy>();
    engine::TypeRegistry::Register<EventManager>();
    // Unlike the components around it, this is a plain record, loaded as an asset by
    // GameConst::Data().
    engine::TypeRegistry::Register<GameConst>();
    engine::TypeRegistry::Register<LoadingPanel>();
    engine::TypeRegistry::Register<SceneMaster>();
    // Only the nested PoolMember is registered, not SimplePool itself.
    engine::TypeRegistry::Register<SimplePool::PoolMember>();
    engine::TypeRegistry::Register<StateManager>();
}
