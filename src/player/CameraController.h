#pragma once
// Makes the camera follow a target (the character, then the boss at the finish) in height and depth,
// rigidly, while keeping its own sideways position and its rotation. The offset to the target is taken
// when the controller is created and again at every retarget, so a switch never makes the camera jump;
// a level's environment that places the camera anew retargets it to the same target for that reason.
//
// Hazards shake it: a short, fixed wobble that fades out, put on the camera's view (Camera.viewOffset)
// and not on its object, so a shaken run moves nothing a report, a hash or the physics reads, and the
// same hits give the same wobble in every run.

#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/math/Vector3.h"
#include "engine/state/WorldLocal.h"
#include "engine/render/Camera.h"
#include "track/EnvironmentSettings.h"

class CameraController : public engine::Component, public CameraPlacedListener {
public:
    /// Seconds a shake lasts, and how far (metres) a full-strength one throws the view at its start.
    static constexpr float SHAKE_TIME = 0.35f;
    static constexpr float SHAKE_AMPLITUDE = 0.35f;
    /// Strengths of a hazard's hit and of a killing one.
    static constexpr float HIT_SHAKE = 0.6f;
    static constexpr float FATAL_SHAKE = 1.0f;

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
    /// Also: the shake, on the view of the camera on this object.
    void OnDestroy() override;
    /// After every frame's updates: world position := (own x, target's y and z + offset's).
    void LateUpdate() override;

    /// Follows `newTarget` from now on, at the camera-to-target offset of this moment.
    void SetTarget(engine::GameObject* newTarget);
    /// The environment moved the camera: the offset is measured again, to the same target.
    void OnCameraPlaced() override { SetTarget(target.Get()); }

    /// Starts a shake of `strength` (0–1, times SHAKE_AMPLITUDE); a weaker one during a stronger one
    /// leaves it be, a stronger one starts afresh.
    void Shake(float strength);
    /// The view offset (camera axes, metres) `seconds` into a shake of `strength`: zero from SHAKE_TIME on.
    static engine::Vector3 ShakeOffset(float strength, float seconds);
    /// The running shake's offset now (zero when none runs).
    engine::Vector3 CurrentShake() const { return ShakeOffset(shakeStrength_, shakeSeconds_); }

    static void Reflect(engine::TypeInfo<CameraController>& t) {
        t.Field("target", &CameraController::target).Field("offset", &CameraController::offset);
    }

private:
    void CaptureOffset();
    void ApplyShake();

    engine::Handle<engine::Camera> camera_;
    float shakeStrength_ = 0;
    float shakeSeconds_ = SHAKE_TIME;
};
