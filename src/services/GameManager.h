#pragma once
// The start-up component. The start-up scene ("Scenes/Startup") carries one; at its creation it holds
// the game to 60 frames a second, keeps its object across scene loads, starts analytics and loads
// what every level needs (Preload). It does nothing on later frames.

#include "engine/state/WorldLocal.h"
#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"

class GameManager : public engine::Component {
public:
    static constexpr int TARGET_FRAME_RATE = 60;

    /// Init has run (in this program). Nothing else reads it.
    static inline engine::WorldLocal<bool> Initialized{false};

    /// Sets the frame rate, keeps the object across loads, then Init and Preload.
    void Awake() override;
    /// Analytics.Instance.Init(), then Initialized.
    void Init();
    /// Loads the game constants and makes the sound manager with every clip the game plays, so the
    /// first gate or gem of a run reads no file and allocates nothing. A broken "GameConst" asset logs
    /// its error here instead of at the first gate, and so does a sound key the game plays without a
    /// clip (SoundManager::CheckKeys); a clip that is there but broken still logs at its request. The
    /// world's haptics are made here too (Vibration::Prepare).
    static void Preload();

    static void Reflect(engine::TypeInfo<GameManager>&) {}
};
