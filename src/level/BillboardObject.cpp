/*
 * Copies the camera's rotation instead of aiming at its position, so billboards stay parallel.
 */
#include "level/BillboardObject.h"

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

void BillboardObject::Update() {
    if (const engine::Camera* camera = engine::Camera::Main())
        GetTransform()->SetRotation(camera->GetTransform()->GetRotation());
}
