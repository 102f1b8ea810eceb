#pragma once
// The shared game constants asset "GameConst": the player's tag, which every trigger handler
// compares, and a few layer numbers.

#include <memory>
#include <string>

#include "engine/content/TypeInfo.h"

class GameConst {
public:
    int playerLayer = 0;
    int brokenLayer = 0;
    int ragdollLayer = 0;
    std::string playertag;
    /// Mask of the track-element layers (bit n = layer n).
    int elementLayer = 0;

    /// The cached asset, loaded from the resource "GameConst" on first use; an empty one (layers 0,
    /// no tag) when there is none, so no trigger handler reacts to the player.
    static const GameConst& Data();
    /// Forgets the cached asset (tests; content reloads).
    static void ClearCache();

    static void Reflect(engine::TypeInfo<GameConst>& t);

private:
    static std::shared_ptr<GameConst>& Cache();
};
