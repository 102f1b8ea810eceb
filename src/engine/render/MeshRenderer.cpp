#include "engine/render/MeshRenderer.h"

namespace engine {

// Out of line so the vtable lives in one object file.
MeshRenderer::~MeshRenderer() = default;

}  // namespace engine
