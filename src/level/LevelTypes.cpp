#include "level/LevelTypes.h"

#include "engine/content/TypeRegistry.h"
#include "level/FinishLine.h"

void RegisterLevelTypes() { engine::TypeRegistry::Register<FinishLine>(); }
