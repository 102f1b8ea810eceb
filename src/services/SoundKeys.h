#pragma once
// The sound keys the game plays: the one list, so a misspelt key does not compile and the start-up
// check (SoundManager::Preload) and the content tests know every key there is. A key's clip is the
// resource "Sounds/<key>".

#include <array>

namespace SoundKeys {

/// A kick's jump (PlayerController).
inline constexpr const char* JUMP = "jump-02";
/// A reducing gate, a barrier.
inline constexpr const char* PUNCH = "punch";
/// A growing gate.
inline constexpr const char* BUBBLE = "bubble";
/// A scaler.
inline constexpr const char* HIT = "hit-03";
inline constexpr const char* EXPLOSION = "explosion";
/// A cutter.
inline constexpr const char* TEARING = "tearing";
/// A gem.
inline constexpr const char* COLLECT = "collect";
/// The boss kicked at the finish.
inline constexpr const char* BLOCK = "block";
/// The result screen's jingles.
inline constexpr const char* WIN = "win";
inline constexpr const char* LOSE = "lose";

/// Every key above.
inline constexpr std::array<const char*, 10> ALL = {JUMP,    PUNCH,   BUBBLE, HIT, EXPLOSION,
                                                    TEARING, COLLECT, BLOCK,  WIN, LOSE};

}  // namespace SoundKeys
