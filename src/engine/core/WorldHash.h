#pragma once
// A fingerprint of where everything in a world stands, so that two runs which should be the same can
// be compared to the last bit of every object's place (run reports, determinism tests).

#include <cstdint>

namespace engine {

class World;

/// 64-bit FNV-1a over every object of the world, active or not, in hierarchy order (loaded scenes,
/// then the keep-across-loads scene, depth first): its name, then the bits of its world position,
/// rotation and lossy scale. Equal worlds give equal hashes; any moved, renamed, added or reordered
/// object changes it (but for a one-in-2^64 collision).
uint64_t TransformsHash(World& world);

}  // namespace engine
