#include "engine/state/WorldLocal.h"

#include <atomic>
#include <utility>

namespace engine {

namespace {
// Constant-initialised, so a WorldLocal read during static initialisation finds the outside set-up.
WorldLocals* current = nullptr;

/// What is set while no world is current: the next world's set-up.
WorldLocals& OutsideLocals() {
    // Never destroyed: what is left here at exit (a cache of templates holding objects, a log-writing
    // sink) would otherwise be freed after the object table or the log it needs, in whatever order
    // the statics happened to be built.
    static WorldLocals& outside = *new WorldLocals;
    return outside;
}
}  // namespace

void* WorldLocals::Put(size_t index, std::shared_ptr<void> value) {
    if (index >= slots_.size()) slots_.resize(index + 1);
    slots_[index] = std::move(value);
    order_.push_back(index);
    return slots_[index].get();
}

void WorldLocals::Clear() {
    // A value's destructor may make another (a sink that logs as it closes): loop until none is left.
    while (!order_.empty()) {
        const size_t index = order_.back();
        order_.pop_back();
        std::shared_ptr<void> value = std::move(slots_[index]);
        value.reset();
    }
    slots_.clear();
}

WorldLocals& CurrentWorldLocals() { return current ? *current : OutsideLocals(); }

WorldLocals* SetCurrentWorldLocals(WorldLocals* locals) { return std::exchange(current, locals); }

WorldLocals TakeOutsideWorldLocals() { return std::exchange(OutsideLocals(), WorldLocals{}); }

size_t NextWorldLocalIndex() {
    static std::atomic<size_t> next{0};
    return next++;
}

}  // namespace engine
