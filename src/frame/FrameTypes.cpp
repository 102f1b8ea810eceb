#include "frame/FrameTypes.h"

#include "engine/content/TypeRegistry.h"
#include "frame/DontDestroy.h"
#include "frame/GameConst.h"

void RegisterFrameTypes() {
    engine::TypeRegistry::Register<DontDestroy>();
    engine::TypeRegistry::Register<GameConst>();
}
