#include "level/FinishLine.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "engine/content/FieldCode.h"
#include "engine/log/Log.h"
#include "engine/math/Maths.h"
#include "engine/physics/Collider.h"
#include "engine/time/Random.h"
#include "engine/tween/Tweens.h"
#include "frame/GameConst.h"
#include "frame/SceneMaster.h"
#include "level/Gem.h"
#include "player/AnimatorNames.h"
#include "player/CameraController.h"
#include "player/Player.h"
#include "player/PlayerController.h"
#include "services/Analytics.h"
#include "services/SoundManager.h"
#include "services/Vibration.h"

void FinishLine::Reflect(engine::TypeInfo<FinishLine>& t) {
    t.Field("jumpPoint", &FinishLine::jumpPoint)
        .Field("kickPoint", &FinishLine::kickPoint)
        .Field("boss", &FinishLine::boss)
        .Field("fx", &FinishLine::fx)
        .Field("lineFx", &FinishLine::lineFx)
        .Field("minDistance", &FinishLine::minDistance)
        .Field("maxDistance", &FinishLine::maxDistance);
}

void FinishLine::Stop() {
    stop_ = true;
    // A trace line kept at error level so it shows in release logs; nothing reacts to it.
    engine::Log::Error("Stop");
}

void FinishLine::Start() {
    Finished = false;
    for (const engine::Handle<engine::GameObject>& effect : lineFx)
        if (effect) effect->SetActive(false);
}

void FinishLine::Update() {
    if (!stop_) return;
    stop_ = false;
    // Only the rush is killed: jump and camera tweens already under way finish on their own. Both
    // calls are inert on empty or ended handles, so a stop before the finish only clears the request.
    rushTween.Kill();
    StopSequence(finishSequence);
    rushTween = {};
    finishSequence = {};
}

void FinishLine::OnTriggerEnter(engine::Collider& other) {
    if (!other.GetGameObject()->CompareTag(GameConst::Data().playertag)) return;
    const bool firstFinish = !Finished;
    Finished = true;
    if (firstFinish) {
        if (Analytics* analytics = Analytics::Instance()) analytics->LevelComplete();
        for (const engine::Handle<engine::GameObject>& effect : lineFx)
            if (effect) effect->SetActive(true);
        Vibration::Play(Vibration::Kind::Finish);
    }
    finishSequence = StartSequence(IEFinish(other));
}

int FinishLine::Bonus(int32_t weightHundredths, int32_t tallHundredths) {
    // Power × 100 is (weight + tall) / 2 in hundredths, a whole number or an exact half. Rounding a
    // float product instead lands some of those halves a hair off and pays one gem too many or few.
    const int64_t sum = static_cast<int64_t>(weightHundredths) + tallHundredths;
    int64_t n = sum / 2;
    if (sum % 2 != 0) {
        const int64_t below = sum < 0 ? n - 1 : n;  // division truncates towards zero
        n = below % 2 == 0 ? below : below + 1;
    }
    return static_cast<int>(std::clamp<int64_t>(n + FINISH_BONUS, std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
}

engine::Vector3 FinishLine::LandingPoint(engine::Vector3 minPosition, engine::Vector3 minForward,
                                         engine::Vector3 maxPosition, float power, float spread) {
    const engine::Vector3 start = minPosition + minForward * spread;
    return start + (maxPosition - start) * engine::Maths::Clamp01(power);
}

engine::Coroutine FinishLine::IEFinish(engine::Collider& other) {
    // `other` is read only before the first wait, while the contact that passed it is still current.
    engine::GameObject* character = other.GetGameObject();
    PlayerController* controller = character->GetComponent<PlayerController>();
    if (!controller) co_return;
    engine::Handle<Player> body = character->GetComponentInChildren<Player>();
    if (!body) co_return;
    engine::Handle<engine::Transform> root = character->GetTransform();

    Gem::Earned += Bonus(body->WeightHundredths(), body->TallHundredths());
    // From here on tweens move the character directly, through whatever the capsule would have hit.
    controller->SetEnabled(false);

    // A template missing part of the finish layout cannot play the show, but the run is still won.
    if (!jumpPoint || !kickPoint || !boss || !minDistance || !maxDistance) {
        engine::Log::Error("[FinishLine] '" + GetGameObject()->GetName() +
                           "' lacks its jump point, kick point, boss or landing range; opening the result");
        if (SceneMaster* scenes = SceneMaster::Instance()) scenes->OpenScene(SceneID::Result);
        co_return;
    }

    rushTween = engine::Tweens::Move(root.Get(), jumpPoint->GetPosition(), rushTime).SetEase(engine::Ease::Linear);
    co_await engine::WaitSeconds(rushTime);

    for (const engine::Handle<engine::GameObject>& effect : fx)
        if (effect) effect->SetActive(true);
    if (body && body->animator) body->animator->SetTrigger(AnimatorNames::KICK);

    if (root && kickPoint) {
        co_await engine::Tweens::Jump(root.Get(), kickPoint->GetPosition(), KICK_JUMP_HEIGHT, KICK_JUMPS, KICK_TIME)
            .SetEase(engine::Ease::Linear)
            .WaitForCompletion();
    }

    // The layout belongs to this finish line's level, but a rebuilt scene could have freed parts of it.
    if (!boss || !minDistance || !maxDistance) co_return;
    boss->SetTrigger(AnimatorNames::KNOCK);
    engine::GameObject* bossObject = boss->GetGameObject();
    if (CameraController* camera = CameraController::Instance->Get()) {
        camera->SetTarget(bossObject);
        // Runs alongside the flight; a stop leaves it to finish.
        engine::Tweens::Rotate(camera->GetGameObject()->GetTransform(), CAMERA_TILT, CAMERA_TILT_TIME);
    }

    const float spread = engine::Random::Range(0.0f, LANDING_SPREAD);
    // A body freed during the kick has no power left to give: the boss lands at the range's start.
    const float power = body ? body->Power() : 0.0f;
    const engine::Vector3 landing = LandingPoint(minDistance->GetPosition(), minDistance->Forward(),
                                                 maxDistance->GetPosition(), power, spread);
    engine::Transform* bossTransform = bossObject->GetTransform();
    const float distance = engine::Vector3::Distance(bossTransform->GetPosition(), landing);
    if (SoundManager* sound = SoundManager::Instance()) sound->PlaySFX(BOSS_SOUND, 1);

    co_await engine::Tweens::Jump(bossTransform, landing, BOSS_JUMP_HEIGHT, BOSS_JUMPS, distance / fallSpeed)
        .SetEase(engine::Ease::Linear)
        .WaitForCompletion();

    if (boss) boss->SetTrigger(AnimatorNames::STOP);
    if (SceneMaster* scenes = SceneMaster::Instance()) scenes->OpenScene(SceneID::Result);
}
