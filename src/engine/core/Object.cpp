#include "engine/core/Object.h"

#include <vector>

namespace engine {

namespace {
struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
};

// Slot table of every live object. Only the main thread creates and frees objects.
struct Registry {
    std::vector<Slot> slots{Slot{}};  // slot 0 stays empty so a zero id never resolves
    std::vector<uint32_t> freeSlots;
    uint32_t live = 0;
    uint64_t created = 0;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}
}  // namespace

Object::Object() {
    Registry& r = TheRegistry();
    uint32_t index;
    if (!r.freeSlots.empty()) {
        index = r.freeSlots.back();
        r.freeSlots.pop_back();
    } else {
        index = static_cast<uint32_t>(r.slots.size());
        r.slots.push_back(Slot{});
    }
    r.slots[index].object = this;
    id_ = {index, r.slots[index].generation};
    ++r.live;
    ++r.created;
}

Object::~Object() {
    Registry& r = TheRegistry();
    Slot& slot = r.slots[id_.index];
    slot.object = nullptr;
    // Generation 0 means "no object"; skip it when the counter wraps.
    if (++slot.generation == 0) slot.generation = 1;
    r.freeSlots.push_back(id_.index);
    --r.live;
}

Object* Object::Resolve(ObjectId id) {
    if (!id) return nullptr;
    Registry& r = TheRegistry();
    if (id.index >= r.slots.size()) return nullptr;
    const Slot& slot = r.slots[id.index];
    return slot.generation == id.generation ? slot.object : nullptr;
}

uint32_t Object::LiveCount() { return TheRegistry().live; }

uint64_t Object::CreatedCount() { return TheRegistry().created; }

}  // namespace engine
