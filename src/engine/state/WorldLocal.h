#pragma once
// State that belongs to a world rather than to the process: each World keeps its own value of every
// WorldLocal, made on first use and destroyed with the world (after its objects and modules, whose
// teardown hooks may still read it).
//
//   class Gem { static inline engine::WorldLocal<int> Earned{0}; };
//   Gem::Earned += 5;   // the current world's count; a new world starts from 0 again
//
// Outside every world (start-up, before the run's world exists) the values are the set-up of the
// next world: the next World made takes them over, and the outside starts from its initial values
// again. So two worlds, one after the other or one inside the other, never see each other's values.

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

/// The values of every WorldLocal for one world (or for the set-up outside any world).
class WorldLocals {
public:
    /// The value at `index`, or nullptr when this world has not made it yet.
    void* Find(size_t index) const { return index < slots_.size() ? slots_[index].get() : nullptr; }
    /// Keeps `value` at `index` and returns it.
    void* Put(size_t index, std::shared_ptr<void> value);
    /// Destroys the values, last made first (a later value may refer to an earlier one).
    void Clear();

private:
    std::vector<std::shared_ptr<void>> slots_;
    std::vector<size_t> order_;
};

/// The current world's values, or the outside set-up's while no world is current.
WorldLocals& CurrentWorldLocals();
/// Makes `locals` the current values (nullptr: the outside set-up's) and returns the ones before.
/// Only the world calls it, as it becomes current and as it ends; this layer sits below the world,
/// so the world tells it rather than being asked.
WorldLocals* SetCurrentWorldLocals(WorldLocals* locals);
/// The outside set-up's values, handed to the world made next; the outside starts empty again.
WorldLocals TakeOutsideWorldLocals();
/// A new slot index; each WorldLocal takes one when it is constructed (static initialisation).
size_t NextWorldLocalIndex();

template <class T>
class WorldLocal {
public:
    /// Each world's value starts as T().
    WorldLocal() : index_(NextWorldLocalIndex()), make_([] { return std::static_pointer_cast<void>(std::make_shared<T>()); }) {}
    /// Each world's value starts as T(initial).
    template <class Initial>
    explicit WorldLocal(Initial initial)
        : index_(NextWorldLocalIndex()),
          make_([=] { return std::static_pointer_cast<void>(std::make_shared<T>(initial)); }) {}
    WorldLocal(const WorldLocal&) = delete;
    WorldLocal& operator=(const WorldLocal&) = delete;

    /// The current world's value (made on first use). Valid until that world is destroyed.
    T& Get() const {
        WorldLocals& locals = CurrentWorldLocals();
        if (void* found = locals.Find(index_)) return *static_cast<T*>(found);
        return *static_cast<T*>(locals.Put(index_, make_()));
    }
    T& operator*() const { return Get(); }
    T* operator->() const { return &Get(); }
    // Plain values (a count, a flag) read and write like the class-wide field they replace.
    operator T&() const { return Get(); }
    WorldLocal& operator=(const T& value) {
        Get() = value;
        return *this;
    }
    template <class U> WorldLocal& operator+=(const U& value) {
        Get() += value;
        return *this;
    }

private:
    size_t index_;
    std::function<std::shared_ptr<void>()> make_;
};

}  // namespace engine
