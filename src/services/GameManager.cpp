#include "services/GameManager.h"

#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "services/Analytics.h"

void GameManager::Awake() {
    engine::Application::SetTargetFrameRate(TARGET_FRAME_RATE);
    if (engine::World* world = engine::World::Current()) world->KeepAcrossLoads(GetGameObject());
    Init();
}

void GameManager::Init() {
    if (Analytics* analytics = Analytics::Instance()) analytics->Init();
    Initialized = true;
}
