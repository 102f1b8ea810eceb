/*
 * On Awake, asks the current renderer for the named texture, raising each side to at least one
 * pixel.
 */
#include "engine/render/RenderTexture.h"

#include <algorithm>

#include "engine/render/Renderer.h"

namespace engine {

RenderTexture::~RenderTexture() = default;

void RenderTexture::Awake() {
    if (name.empty()) return;
    if (Renderer* renderer = Renderer::Current()) renderer->CreateRenderTexture(name, std::max(width, 1), std::max(height, 1));
}

}  // namespace engine
