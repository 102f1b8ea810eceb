#include "engine/render/Camera.h"

#include "engine/core/World.h"

namespace engine {

// Out of line so the vtable lives in one object file.
Camera::~Camera() = default;

Camera* Camera::Main() {
    World* world = World::Current();
    if (!world) return nullptr;
    Camera* found = nullptr;
    // Inactive objects are skipped by the walk itself; disabled cameras here.
    world->ForEachObject(
        [&](GameObject& go) {
            if (found || !go.CompareTag(MAIN_CAMERA_TAG)) return;
            for (size_t i = 0; i < go.GetComponentCount(); ++i) {
                auto* camera = dynamic_cast<Camera*>(go.GetComponentAt(i));
                if (camera && camera->IsEnabled()) {
                    found = camera;
                    return;
                }
            }
        },
        false);
    return found;
}

}  // namespace engine
