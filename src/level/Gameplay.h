#pragma once
// The level host, on a scene object of the gameplay scene. Each load of that scene makes a new host,
// which opens the main screen on top, places under itself the level template chosen by the saved
// level number, finds that level's player loader and clears the run's gem count. A won run raises the
// saved level before the reload, so the next host picks the next template; a replay picks the same.

#include <vector>

#include "engine/state/WorldLocal.h"
#include "engine/content/TemplateRef.h"
#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "player/PlayerLoader.h"

class Gameplay : public engine::Component {
public:
    /// The host of the loaded gameplay scene; empty when none is loaded.
    static inline engine::WorldLocal<engine::Handle<Gameplay>> Instance;

    /// The level templates in play order; level L plays template (L − 1) mod n, repeating after n.
    std::vector<engine::TemplateRef> levels;

    /// The player loader found under the host once the level is in place; nullptr if there is none.
    ::PlayerLoader* PlayerLoader() const { return playerLoader_.Get(); }

    /// Index into a list of `count` templates for saved level `level` (≥ 1): (level − 1) mod count,
    /// truncated. -1 when count is 0.
    static int TemplateIndex(int level, int count);

    /// Becomes Instance, opens the main screen (it loads in a later frame) and runs Init.
    void Awake() override;
    /// Clears Instance, unless a newer host already took it.
    void OnDestroy() override;

    static void Reflect(engine::TypeInfo<Gameplay>& t) { t.Field("levels", &Gameplay::levels); }

private:
    /// Places the level unless one is already under the host, then finds the player loader and resets
    /// the gem count.
    void Init();
    /// Instantiates the template the saved level names under the host; logs and places nothing when
    /// no template can be chosen or loaded.
    void PlaceLevel();

    engine::Handle<::PlayerLoader> playerLoader_;
};
