#include "engine/render/Light.h"

namespace engine {

// Out of line so the vtable lives in one object file.
Light::~Light() = default;

}  // namespace engine
