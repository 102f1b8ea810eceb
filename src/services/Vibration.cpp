/*
 * Checks the user's setting and the current world at each request, then passes a fixed strength
 * and length to that world's haptics.
 */
#include "services/Vibration.h"

#include "engine/core/World.h"
#include "engine/platform/Haptics.h"
#include "playerdata/UserSettings.h"

void Vibration::Play(Kind kind) {
    const UserSettings* settings = UserSettings::Instance();
    engine::World* world = engine::World::Current();
    if (!settings || !settings->VibrateOn() || !world) return;
    // Creates the subsystem if Prepare has not run for this world, so calling Prepare first is
    // optional.
    engine::Haptics& haptics = world->GetOrAddSubsystem<engine::Haptics>();
    if (kind == Kind::Finish)
        haptics.Rumble(FINISH_STRENGTH, FINISH_MILLISECONDS);
    else
        haptics.Rumble(HIT_STRENGTH, HIT_MILLISECONDS);
}

void Vibration::Prepare() {
    if (engine::World* world = engine::World::Current()) world->GetOrAddSubsystem<engine::Haptics>();
}
