#include "engine/ui/CanvasGroup.h"

namespace engine {

// Out of line so the vtable lives in one object file.
CanvasGroup::~CanvasGroup() = default;

}  // namespace engine
