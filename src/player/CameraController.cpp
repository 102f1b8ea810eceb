#include "player/CameraController.h"

#include "engine/core/Transform.h"

void CameraController::Awake() {
    Instance = this;
    CaptureOffset();
}

void CameraController::OnDestroy() {
    // Only the latest controller is the Instance; an older one going away leaves it alone.
    if (Instance->Get() == this) Instance->Reset();
}

void CameraController::LateUpdate() {
    engine::GameObject* followed = target.Get();
    if (!followed) return;
    engine::Transform* self = GetTransform();
    targetPosition = followed->GetTransform()->GetPosition() + offset;
    targetPosition.x = self->GetPosition().x;
    self->SetPosition(targetPosition);
}

void CameraController::SetTarget(engine::GameObject* newTarget) {
    target = newTarget;
    CaptureOffset();
}

void CameraController::CaptureOffset() {
    if (engine::GameObject* followed = target.Get())
        offset = GetTransform()->GetPosition() - followed->GetTransform()->GetPosition();
}
