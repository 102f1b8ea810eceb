/*
 * Serves the constants from one slot per world: Data() fills it on first use and ClearCache()
 * empties it, so the next Data() loads again.
 */
#include "frame/GameConst.h"

#include "engine/content/FieldCode.h"
#include "engine/state/WorldLocal.h"
#include "engine/content/Resources.h"

std::shared_ptr<GameConst>& GameConst::Cache() {
    // Per world: it is read from the world's content root.
    static engine::WorldLocal<std::shared_ptr<GameConst>> data;
    return *data;
}

const GameConst& GameConst::Data() {
    std::shared_ptr<GameConst>& data = Cache();
    if (!data) data = engine::Resources::LoadAsset<GameConst>("GameConst");
    // The default record is cached too, so after a failed load no later call tries again until
    // ClearCache().
    if (!data) data = std::make_shared<GameConst>();
    return *data;
}

// Drops the cache's ownership: don't keep using a reference obtained from Data() before this.
void GameConst::ClearCache() { Cache().reset(); }

void GameConst::Reflect(engine::TypeInfo<GameConst>& t) {
    t.Field("playerLayer", &GameConst::playerLayer)
        .Field("brokenLayer", &GameConst::brokenLayer)
        .Field("ragdollLayer", &GameConst::ragdollLayer)
        .Field("playertag", &GameConst::playertag)
        .Field("elementLayer", &GameConst::elementLayer);
}
