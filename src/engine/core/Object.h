#pragma once
// Identity of engine objects: every GameObject and Component has an id (slot + generation)
// that a weak handle can resolve; once the object is freed its slot's generation moves on.

#include <cstdint>

namespace engine {

/// Slot index and generation of a live or former object; generation 0 is "no object".
struct ObjectId {
    uint32_t index = 0;
    uint32_t generation = 0;

    constexpr bool operator==(const ObjectId&) const = default;
    constexpr explicit operator bool() const { return generation != 0; }
    /// One 64-bit number, stable for the object's life (sorting, hashing, logs).
    constexpr uint64_t Value() const { return (static_cast<uint64_t>(generation) << 32) | index; }
};

/// Base of everything a handle can refer to.
class Object {
public:
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId GetInstanceId() const { return id_; }
    /// True from the Destroy call until the object is freed at the frame's destroy phase.
    bool IsDestroyQueued() const { return destroyQueued_; }

    /// The live object with this id, or nullptr once it was freed.
    static Object* Resolve(ObjectId id);
    /// Number of live objects (tests and the developer overlay).
    static uint32_t LiveCount();
    /// Number of objects made so far; it grows with every one, so a swap of one object for another
    /// shows where LiveCount stays the same.
    static uint64_t CreatedCount();

protected:
    Object();

private:
    friend class World;
    ObjectId id_;
    bool destroyQueued_ = false;
};

}  // namespace engine
