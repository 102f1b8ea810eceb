#include "engine/EngineTypes.h"

#include "engine/content/TypeRegistry.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void RegisterEngineTypes() {
    TypeRegistry::Register<CanvasGroup>();
    TypeRegistry::Register<RectTransform>();
}

}  // namespace engine
