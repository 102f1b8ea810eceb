/*
 * Turns height and girth formulas into stored hundredths, animates the model towards them and
 * carries out the body's death. A formula's result is stored at once while the look follows in a
 * tween, so a second formula arriving mid-animation works from the full result, not from what is
 * on screen. Death has two stages: OnKilled runs as soon as a formula or a fall leaves the body
 * dead, and CheckDie runs when the matching tween completes. Both stages can run again on a dead
 * body, so flags guard the steps that must happen once.
 */
#include "player/Player.h"

#include "engine/content/FieldCode.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/time/Random.h"
#include "engine/tween/Tweens.h"
#include "frame/SceneID.h"
#include "frame/SceneMaster.h"
#include "player/AnimatorNames.h"
#include "player/CameraController.h"
#include "player/Formula.h"
#include "player/PlayerController.h"
#include "services/Analytics.h"
#include "services/Vibration.h"
#include "track/Road.h"

void Player::Reflect(engine::TypeInfo<Player>& t) {
    t.Field("animator", &Player::animator)
        .Field("splineController", &Player::splineController)
        .Field("skinnedMeshes", &Player::skinnedMeshes)
        .Field("head", &Player::head)
        .Method("CalculateTall", &Player::CalculateTall)
        .Method("CalculateWeight", &Player::CalculateWeight);
}

void Player::Awake() {
    // The capsule belongs to the character root above the skin, not to the skin itself.
    if (engine::GameObject* parent = GetGameObject()->GetParent())
        capsule = parent->GetComponentInParent<engine::CharacterController>(true);
}

void Player::Start() { road_ = engine::World::Current()->FindObjectOfType<Road>(); }

void Player::LateUpdate() {
    // Only a body on a running character can fall off the road; a skin shown on its own never does.
    const Road* road = road_.Get();
    const engine::CharacterController* character = capsule.Get();
    if (fell_ || !road || !character) return;
    // With the lowest surface at 0, the fall counts once the character's y is below -5.
    if (character->GetTransform()->GetPosition().y < road->LowestSurface() - FALL_DEPTH) Fall();
}

void Player::Fall() {
    if (fell_) return;
    // Set before OnKilled, which reads it to name the cause and to skip the shake and vibration.
    fell_ = true;
    OnKilled();
    // The camera would follow the character into the void; the controller would pull it down for ever.
    if (CameraController* camera = CameraController::Instance->Get())
        if (capsule && camera->target.Get() == capsule->GetGameObject()) camera->SetTarget(nullptr);
    if (capsule)
        if (auto* controller = capsule->GetComponent<PlayerController>()) controller->SetEnabled(false);
    fallTween_.Kill(false);
    // Used purely as a timer, so the value is ignored. It has its own handle because a height or
    // girth formula kills the tween it replaces, and that must not cancel this CheckDie.
    fallTween_ = engine::Tweens::Value(0.0f, 1.0f, tweenTime, [](float) {})
                     .SetTarget(this)
                     .OnComplete([this] { CheckDie(); });
}

void Player::CalculateTall(const std::string& calculation) {
    if (calculation.empty()) return;
    const Formula::Result result = Formula::EvaluateTall(tall_, calculation);
    if (!result) {
        engine::Log::Error(result.error);
        return;
    }
    tall_ = result.value;
    // Maps the height to the handle's scale: 20 with "*2" stores 40, so Tall() is 0.4 and the
    // target is 0.28.
    UpdateTall(-0.2f + 1.2f * Tall());
}

void Player::CalculateWeight(const std::string& calculation) {
    if (calculation.empty()) return;
    const Formula::Result result = Formula::EvaluateWeight(weight_, calculation);
    if (!result) {
        engine::Log::Error(result.error);
        return;
    }
    weight_ = result.value;
    // Maps the girth to a blend shape weight: 20 with "+10" stores 30, so Weight() is 0.3 and the
    // target is 16.
    UpdateWeight(-20.0f + 120.0f * Weight());
}

void Player::UpdateTall(float newTall) {
    const SplineController* handle = splineController.Get();
    // Without a handle the tween still runs, from 0, so its completion still reaches CheckDie.
    const float from = handle ? handle->tall : 0.0f;
    tallTween.Kill(false);
    tallTween = engine::Tweens::Value(from, newTall, tweenTime,
                                      [this](float value) {
                                          if (SplineController* stretch = splineController.Get()) stretch->tall = value;
                                      })
                    .SetTarget(this)
                    .OnComplete([this] {
                        // The capsule is measured first, because CheckDie may detach the head that
                        // the measurement relies on.
                        UpdateCollider();
                        CheckDie();
                    });
    if (Dead()) OnKilled();
}

void Player::UpdateWeight(float newWeight) {
    const float from = CurrentGirth();
    weightTween.Kill(false);
    weightTween = engine::Tweens::Value(from, newWeight, tweenTime, [this](float value) { SetGirth(value); })
                      .SetTarget(this)
                      .OnComplete([this] { CheckDie(); });
    if (Dead()) OnKilled();
}

void Player::OnKilled() {
    if (deathCause_.empty()) {
        // The first cause is kept, so a body killed by girth that later falls still reports
        // "girth".
        deathCause_ = fell_ ? "fall" : weight_ <= 0 ? "girth" : "height";
        // A killing formula is felt; a fall is not a hit, and the camera has already let go of it.
        if (!fell_) {
            if (CameraController* camera = CameraController::Instance->Get()) camera->Shake(CameraController::FATAL_SHAKE);
            Vibration::Play(Vibration::Kind::Hit);
        }
    }
    const bool won = OnDeath && OnDeath();
    if (engine::Animator* machine = animator.Get()) machine->SetTrigger(AnimatorNames::FALL);
    // Once per run, and not for a body that already crossed the finish: that run is won.
    if (!failReported_ && !won) {
        // Set even when there is no Analytics instance, so a later death does not try again.
        failReported_ = true;
        if (Analytics* analytics = Analytics::Instance()) analytics->LevelFail();
    }
}

void Player::UpdateCollider() {
    engine::CharacterController* character = capsule.Get();
    const engine::Rigidbody* headBody = head.Get();
    if (!character || !headBody) return;
    const float height = GetTransform()->InverseTransformPoint(headBody->GetTransform()->GetPosition()).y;
    character->SetHeight(height);
    const engine::Vector3 center = character->GetCenter();
    // Half the height keeps the capsule's bottom at the body's origin: a head at 1.6 gives a
    // centre of 0.8. The sideways offsets stay as they were.
    character->SetCenter({center.x, height * 0.5f, center.z});
}

void Player::CheckDie() {
    if (!Dead()) return;
    if (!lose) {
        lose = true;
        if (SceneMaster* scenes = SceneMaster::Instance()) scenes->OpenScene(SceneID::Result);
    }
    // With this off, PlayerController::DoControl ignores the finger, which also stops the forward
    // run outside a jump. PlayerController::Start turns it on again.
    PlayerController::CanSwipe = false;

    if (engine::Rigidbody* headBody = head.Get()) {
        engine::Transform* headTransform = headBody->GetTransform();
        // The head leaves the hierarchy keeping its world placement, then stops being kinematic,
        // since a kinematic body does not respond to forces.
        headTransform->SetParent(nullptr, true);
        headBody->SetIsKinematic(false);
        const float strength = static_cast<float>(engine::Random::Range(PUSH_FORCE_MIN, PUSH_FORCE_MAX));
        // A random point within one unit of the head makes the push spin it as well as throw it.
        const engine::Vector3 point = headTransform->GetPosition() + engine::Random::InsideUnitSphere();
        headBody->AddForceAtPosition(headTransform->Forward() * strength, point);
    }

    const float from = CurrentGirth();
    // Killed without completion, so a girth animation cut short here does not run CheckDie again.
    // The shrink's own completion only hides the meshes, which ends the chain.
    weightTween.Kill(false);
    weightTween = engine::Tweens::Value(from, SHRINK_WEIGHT, tweenTime, [this](float value) { SetGirth(value); })
                      .SetEase(engine::Ease::Linear)
                      .SetTarget(this)
                      .OnComplete([this] {
                          for (const auto& mesh : skinnedMeshes)
                              if (engine::SkinnedMeshRenderer* renderer = mesh.Get())
                                  renderer->GetGameObject()->SetActive(false);
                      });
}

engine::SkinnedMeshRenderer* Player::GetBone() const {
    return skinnedMeshes.empty() ? nullptr : skinnedMeshes.front().Get();
}

float Player::CurrentGirth() const {
    // The first mesh stands for the whole body, as SetGirth gives the same weight to every mesh.
    const engine::SkinnedMeshRenderer* first = GetBone();
    return first ? first->GetBlendShapeWeight(0) : 0.0f;
}

void Player::SetGirth(float weight) {
    for (const auto& mesh : skinnedMeshes)
        if (engine::SkinnedMeshRenderer* renderer = mesh.Get()) renderer->SetBlendShapeWeight(0, weight);
}
