/*
 * Stores a world-space offset once and adds it back each frame, so turning the target does not
 * swing the object around it.
 */
#include "player/ConnectBone.h"

void ConnectBone::Start() {
    if (engine::Transform* followed = target.Get())
        originOffset = GetTransform()->GetPosition() - followed->GetPosition();
}

void ConnectBone::Update() {
    if (engine::Transform* followed = target.Get())
        GetTransform()->SetPosition(followed->GetPosition() + originOffset + offset);
}
