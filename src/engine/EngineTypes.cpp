#include "engine/EngineTypes.h"

#include "engine/content/TypeRegistry.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {

void RegisterEngineTypes() { TypeRegistry::Register<CanvasGroup>(); }

}  // namespace engine
