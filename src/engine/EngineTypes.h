#pragma once

namespace engine {
/// Registers the engine's own components (UI, rendering, physics, ...) with the content type
/// registry, so templates can use them. Idempotent.
void RegisterEngineTypes();
}  // namespace engine
