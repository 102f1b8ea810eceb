/*
 * Runs start-up in one pass from Awake. Analytics and the sound manager are each skipped when
 * their instance is null, while the constants and haptics are prepared regardless.
 */
#include "services/GameManager.h"

#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "frame/GameConst.h"
#include "services/Analytics.h"
#include "services/SoundManager.h"
#include "services/Vibration.h"

void GameManager::Awake() {
    engine::Application::SetTargetFrameRate(TARGET_FRAME_RATE);
    if (engine::World* world = engine::World::Current()) world->KeepAcrossLoads(GetGameObject());
    Init();
    Preload();
}

void GameManager::Init() {
    if (Analytics* analytics = Analytics::Instance()) analytics->Init();
    Initialized = true;
}

void GameManager::Preload() {
    GameConst::Data();
    if (SoundManager* sound = SoundManager::Instance()) {
        // The result is ignored: missing clips are logged, and loading goes on with the rest.
        sound->CheckKeys();
        sound->Preload();
    }
    Vibration::Prepare();
}
