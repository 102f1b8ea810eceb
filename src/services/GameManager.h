#pragma once
// The start-up component. The start-up scene ("Scenes/Startup") carries one; at its creation it holds
// the game to 60 frames a second, keeps its object across scene loads and starts analytics. It does
// nothing on later frames.

#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"

class GameManager : public engine::Component {
public:
    static constexpr int TARGET_FRAME_RATE = 60;

    /// Init has run (in this program). Nothing else reads it.
    static inline bool Initialized = false;

    /// Sets the frame rate, keeps the object across loads, then Init.
    void Awake() override;
    /// Analytics.Instance.Init(), then Initialized.
    void Init();

    static void Reflect(engine::TypeInfo<GameManager>&) {}
};
