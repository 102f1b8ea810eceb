#include "engine/ui/RectTransform.h"

namespace engine {

// Out of line so the vtable lives in one object file.
RectTransform::~RectTransform() = default;

}  // namespace engine
