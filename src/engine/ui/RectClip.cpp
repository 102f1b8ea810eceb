#include "engine/ui/RectClip.h"

namespace engine {

// Out of line so the vtable lives in one object file.
RectClip::~RectClip() = default;

}  // namespace engine
