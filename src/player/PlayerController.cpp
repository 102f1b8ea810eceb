#include "player/PlayerController.h"

#include <cmath>

#include "engine/content/FieldCode.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/math/Maths.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/time/Time.h"
#include "engine/tween/TweenManager.h"
#include "services/Analytics.h"
#include "services/SoundManager.h"
#include "track/Road.h"

using engine::Input;
using engine::Maths;
using engine::Time;
using engine::Vector3;

void PlayerController::Reflect(engine::TypeInfo<PlayerController>& t) {
    t.Field("roadWidth", &PlayerController::roadWidth)
        .Field("radius", &PlayerController::radius)
        .Field("speed", &PlayerController::speed)
        .Field("jumpVelocity", &PlayerController::jumpVelocity)
        .Field("jumpGravity", &PlayerController::jumpGravity)
        .Field("jumpSpeed", &PlayerController::jumpSpeed)
        .Field("startRunEvent", &PlayerController::startRunEvent)
        .Field("startIdleEvent", &PlayerController::startIdleEvent)
        .Field("startJumpEvent", &PlayerController::startJumpEvent)
        .Field("CanJump", &PlayerController::CanJump)
        .Method("Jump", &PlayerController::Jump);
}

void PlayerController::Awake() { character = GetComponent<engine::CharacterController>(); }

void PlayerController::Start() {
    CanSwipe = true;
    // The road of this character's own level, found once: in the hierarchy the character stands in,
    // else anywhere in the world (a scene laid out without a level object).
    engine::GameObject* top = GetGameObject();
    while (engine::GameObject* parent = top->GetParent()) top = parent;
    Road* road = top->GetComponentInChildren<Road>();
    road_ = road ? road : engine::World::Current()->FindObjectOfType<Road>();
}

void PlayerController::DoControl() {
    engine::Transform* self = GetTransform();
    const float deltaTime = Time::DeltaTime();

    // 1–2. The pointer, if it may steer.
    touchPosition = {1, 1, 1};
    if (Input::GetMouseButton(0)) {
        flag = CanSwipe;
        if (flag) touchPosition = Input::MousePosition();
    } else {
        flag = false;
    }
    // The run begins with the first frame the finger drives the character, which a finger already
    // down when the level appeared does as well as a new press.
    if (flag && !runStarted_) {
        runStarted_ = true;
        if (Analytics* analytics = Analytics::Instance()) analytics->LevelStart();
        // The level's own tweens are running by now; what play adds comes from room made here.
        if (engine::TweenManager* tweens = engine::TweenManager::Current()) tweens->Reserve(RUN_TWEEN_ROOM);
    }

    // 3. Run and idle hooks follow the finger, except in the air (landing raises them instead).
    if (!jumping && Input::GetMouseButtonDown(0)) startRunEvent.Invoke();
    if (!jumping && Input::GetMouseButtonUp(0)) startIdleEvent.Invoke();

    // 4. The lateral target.
    if (flag) {
        Steer();
    } else {
        isTouchDown = false;
    }

    // 5–6. The forward coordinate and the target point.
    const Vector3 local = self->GetLocalPosition();
    float z = local.z;
    if (jumping) {
        z += jumpSpeed * deltaTime;
    } else if (flag) {
        z += speed * deltaTime;
    }
    zPosition = z;
    target = {xPosition, yPosition, z};

    // 7–8. The capsule move. Outside a jump the whole gravity vector (not scaled by time) is added,
    // which presses the capsule onto the ground every frame.
    direction = target - self->GetPosition();
    Vector3 extra{0, yPosition, 0};
    if (!jumping) extra = engine::World::Current()->GetOrAddSubsystem<engine::PhysicsWorld>().GetGravity();
    if (engine::CharacterController* capsule = character.Get()) {
        capsule->Move(direction + extra);
    } else if (!warnedNoCharacter_) {
        warnedNoCharacter_ = true;
        engine::Log::Error("PlayerController on '" + GetName() +
                           "': no CharacterController on the object, so the character cannot move; add one");
    }

    // 9–10. The heading turns smoothly towards the target point. A move too small to have a direction
    // keeps the last heading: atan2 of a rounding residue (dx −3e−7, dz 0) is a quarter turn.
    if (direction.x * direction.x + direction.z * direction.z >= HEADING_MIN_MOVE * HEADING_MIN_MOVE)
        targetAngle = std::atan2(direction.x, direction.z) * DEGREES_PER_RADIAN;
    angle = Maths::SmoothDampAngle(self->GetEulerAngles().y, targetAngle, turnVelocity, TURN_SMOOTH_TIME,
                                   Maths::Infinity, deltaTime);
    self->SetRotation(engine::Quaternion::Euler(0, angle, 0));

    // 11–12. The jump clock; landing hands over to running or standing.
    if (jumpTime < jumpTotalTime) jumpTime += deltaTime;
    if (jumping && jumpTime > jumpTotalTime) {
        if (CanJump) jumpTime = jumpTotalTime;
        jumping = false;
        if (Input::GetMouseButton(0)) {
            startRunEvent.Invoke();
        } else {
            startIdleEvent.Invoke();
        }
    }

    // 13. Desktop testing: the space key jumps.
    if (Input::GetKeyDown(engine::Key::Space)) Jump();

    // 14. The ballistic height v·t − g·t²/2, applied by the next frame's move.
    const float t = jumpTime;
    yPosition = jumpVelocity * t + t * (t * (jumpGravity * -0.5f));
}

void PlayerController::Steer() {
    engine::Camera* camera = MainCamera();
    if (!camera) {
        // Steering converts through the camera; without one the target stays where it was.
        if (!warnedNoCamera_) {
            warnedNoCamera_ = true;
            engine::Log::Error("PlayerController on '" + GetName() +
                               "': no main camera (an enabled Camera on an object tagged MainCamera), so the "
                               "finger cannot steer; tag the level's camera");
        }
        return;
    }
    engine::Transform* self = GetTransform();
    touchPosition.z = TOUCH_DEPTH;
    const Vector3 point = camera->ScreenToWorldPoint(touchPosition);
    const float a = point.x * DRAG_GAIN;
    if (!isTouchDown) {
        touchPositionOrigin = {a, point.y, point.z};
        isTouchDown = true;
        playerPositionOrigin = self->GetLocalPosition();
    }
    const float originX = playerPositionOrigin.x;
    // The limits follow the road where it bends; on a straight road along the axis the centre is 0.
    const Road* road = road_.Get();
    const float centre = road ? road->GetCentreAtDepth(self->GetPosition().z).x : 0.0f;
    const float reach = roadWidth - radius;
    num = Maths::Clamp(originX + (a - touchPositionOrigin.x), centre - reach, centre + reach);
    xPosition = Maths::Lerp(self->GetLocalPosition().x, num, Time::SmoothDeltaTime() * LATERAL_RATE);
}

void PlayerController::Jump() {
    if (jumping) return;
    startJumpEvent.Invoke();
    jumpTime = 0;
    jumping = true;
    jumpTotalTime = (jumpVelocity / jumpGravity) * 2;
    if (SoundManager* sound = SoundManager::Instance()) sound->PlaySFX(JUMP_SOUND, JUMP_SOUND_VOLUME);
}

engine::Camera* PlayerController::MainCamera() {
    engine::Camera* camera = mainCamera_.Get();
    if (!camera || !camera->IsActiveAndEnabled() || !camera->CompareTag(engine::Camera::MAIN_CAMERA_TAG)) {
        camera = engine::Camera::Main();
        mainCamera_ = camera;
    }
    if (camera) warnedNoCamera_ = false;
    return camera;
}
