#include "track/EnableDepth.h"

#include "engine/log/Log.h"

// Out of line so the vtable lives in one object file.
EnableDepth::~EnableDepth() = default;

void EnableDepth::Start() {
    cam = GetComponent<engine::Camera>();
    engine::Camera* camera = cam.Get();
    if (!camera) {
        engine::Log::Warning("EnableDepth on '" + GetName() + "' has no Camera on its object; nothing to switch");
        return;
    }
    camera->depthTexture = true;
}
