#include "player/CameraController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/time/Time.h"

void CameraController::Awake() {
    Instance = this;
    camera_ = GetComponent<engine::Camera>();
    CaptureOffset();
}

void CameraController::OnDestroy() {
    // Only the latest controller is the Instance; an older one going away leaves it alone.
    if (Instance->Get() == this) Instance->Reset();
}

void CameraController::LateUpdate() {
    ApplyShake();
    engine::GameObject* followed = target.Get();
    if (!followed) return;
    engine::Transform* self = GetTransform();
    targetPosition = followed->GetTransform()->GetPosition() + offset;
    targetPosition.x = self->GetPosition().x;
    self->SetPosition(targetPosition);
}

void CameraController::SetTarget(engine::GameObject* newTarget) {
    target = newTarget;
    // Must follow the assignment, because the capture reads the new target.
    CaptureOffset();
}

void CameraController::CaptureOffset() {
    if (engine::GameObject* followed = target.Get())
        offset = GetTransform()->GetPosition() - followed->GetTransform()->GetPosition();
}

void CameraController::Shake(float strength) {
    const float left = shakeSeconds_ < SHAKE_TIME ? 1 - shakeSeconds_ / SHAKE_TIME : 0;
    if (!(strength > shakeStrength_ * left * left)) return;
    shakeStrength_ = std::min(strength, 1.0f);
    shakeSeconds_ = 0;
}

engine::Vector3 CameraController::ShakeOffset(float strength, float seconds) {
    if (!(strength > 0) || !(seconds >= 0) || seconds >= SHAKE_TIME) return {};
    // Two sines of unrelated frequencies, so the view wobbles instead of swinging on a line, fading
    // with the square of the time left. No randomness: the same hit always looks the same.
    constexpr float TWO_PI = 6.2831853f;
    const float left = 1 - seconds / SHAKE_TIME;
    const float amplitude = SHAKE_AMPLITUDE * strength * left * left;
    return {amplitude * std::sin(TWO_PI * 23 * seconds), amplitude * 0.7f * std::sin(TWO_PI * 31 * seconds + 1.3f), 0};
}

void CameraController::ApplyShake() {
    engine::Camera* view = camera_.Get();
    if (!view) return;
    if (shakeSeconds_ < SHAKE_TIME) shakeSeconds_ += engine::Time::DeltaTime();
    view->viewOffset = CurrentShake();
}
