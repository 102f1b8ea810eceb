#include "engine/core/WorldHash.h"

#include <bit>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace engine {

namespace {

/// 64-bit FNV-1a, fed piecewise.
class Fnv1a {
public:
    void Add(std::string_view bytes) {
        for (const char c : bytes) {
            hash_ ^= static_cast<unsigned char>(c);
            hash_ *= PRIME;
        }
    }
    /// The float's bits, lowest byte first whatever the machine's byte order.
    void Add(float value) {
        const uint32_t bits = std::bit_cast<uint32_t>(value);
        for (int shift = 0; shift < 32; shift += 8) {
            hash_ ^= (bits >> shift) & 0xFFu;
            hash_ *= PRIME;
        }
    }
    uint64_t Value() const { return hash_; }

private:
    static constexpr uint64_t OFFSET_BASIS = 0xCBF29CE484222325ull;
    static constexpr uint64_t PRIME = 0x100000001B3ull;
    uint64_t hash_ = OFFSET_BASIS;
};

}  // namespace

uint64_t TransformsHash(World& world) {
    // Modules that let far objects wait (resting tweens) hold stale values until asked.
    for (WorldSubsystem* module : world.GetSubsystems()) module->Settle();
    Fnv1a hash;
    world.ForEachObject(
        [&](GameObject& object) {
            // The name's end is marked, so "ab" + "c" and "a" + "bc" differ.
            hash.Add(object.GetName());
            hash.Add(std::string_view("\0", 1));
            const Transform& transform = *object.GetTransform();
            const Vector3 position = transform.GetPosition();
            const Quaternion rotation = transform.GetRotation();
            const Vector3 scale = transform.GetLossyScale();
            for (const float value : {position.x, position.y, position.z, rotation.x, rotation.y, rotation.z,
                                      rotation.w, scale.x, scale.y, scale.z})
                hash.Add(value);
        },
        true);
    return hash.Value();
}

}  // namespace engine
