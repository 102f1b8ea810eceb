#pragma once
// Makes the camera follow a target (the character, then the boss at the finish) in height and depth,
// rigidly, while keeping its own sideways position and its rotation. The offset to the target is taken
// when the controller is created and again at every retarget, so a switch never makes the camera jump;
// a level's environment that places the camera anew retargets it to the same target for that reason.

#include "engine/state/WorldLocal.h"
#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/math/Vector3.h"
#include "track/EnvironmentSettings.h"

class CameraController : public engine::Component, public CameraPlacedListener {
public:
    /// The camera controller created last; empty once that one is destroyed.
    static inline engine::WorldLocal<engine::Handle<CameraController>> Instance;

    /// What the camera follows.
    engine::Handle<engine::GameObject> target;
    /// Camera position minus target position, captured at creation and on every SetTarget.
    engine::Vector3 offset;
    /// The position worked out in the last LateUpdate.
    engine::Vector3 targetPosition;

    /// Becomes Instance and captures the offset to the target (if one is set).
    void Awake() override;
    void OnDestroy() override;
    /// After every frame's updates: world position := (own x, target's y and z + offset's).
    void LateUpdate() override;

    /// Follows `newTarget` from now on, at the camera-to-target offset of this moment.
    void SetTarget(engine::GameObject* newTarget);
    /// The environment moved the camera: the offset is measured again, to the same target.
    void OnCameraPlaced() override { SetTarget(target.Get()); }

    static void Reflect(engine::TypeInfo<CameraController>& t) {
        t.Field("target", &CameraController::target).Field("offset", &CameraController::offset);
    }

private:
    void CaptureOffset();
};
