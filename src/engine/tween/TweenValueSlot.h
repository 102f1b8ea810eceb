#pragma once
// Room for a tween's value inside its record (private to the tween folder). Records are pooled, so
// a tween made once the pool has grown allocates nothing for its value; a value larger than the room
// (none of the engine's own) goes on the heap instead.

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

#include "engine/tween/TweenValue.h"

namespace engine::detail {

class TweenValueSlot {
public:
    /// Bytes kept inline: a function tween of a quaternion (two std::functions and two ends) fits.
    static constexpr size_t CAPACITY = 128;

    TweenValueSlot() = default;
    TweenValueSlot(const TweenValueSlot&) = delete;
    TweenValueSlot& operator=(const TweenValueSlot&) = delete;
    ~TweenValueSlot() { Reset(); }

    /// Destroys the value held, if any, and builds a V from `args` in its place.
    template <class V, class... Args>
    V& Emplace(Args&&... args) {
        static_assert(std::is_base_of_v<TweenValue, V>);
        Reset();
        V* made;
        if constexpr (sizeof(V) <= CAPACITY && alignof(V) <= alignof(std::max_align_t))
            made = ::new (static_cast<void*>(storage_)) V(std::forward<Args>(args)...);
        else
            made = new V(std::forward<Args>(args)...);
        value_ = made;
        return *made;
    }
    /// Destroys the value held, if any.
    void Reset() {
        TweenValue* value = std::exchange(value_, nullptr);
        if (!value) return;
        if (IsInline(value))
            value->~TweenValue();
        else
            delete value;
    }

    /// The value held, or nullptr.
    TweenValue* Get() const { return value_; }
    TweenValue* operator->() const { return value_; }
    explicit operator bool() const { return value_ != nullptr; }
    /// Whether the value held lives in the slot itself (tests).
    bool HoldsInline() const { return value_ && IsInline(value_); }

private:
    bool IsInline(const TweenValue* value) const {
        return static_cast<const void*>(value) == static_cast<const void*>(storage_);
    }

    alignas(std::max_align_t) std::byte storage_[CAPACITY];
    TweenValue* value_ = nullptr;
};

/// Builds a tween's value into its record's slot: a reference to a callable taking the slot, valid
/// for the one call it is passed to (so building a tween needs no heap for the builder either).
class TweenValueMaker {
public:
    template <class F>
        requires std::is_invocable_v<F&, TweenValueSlot&>
    TweenValueMaker(F&& make)  // NOLINT: made implicitly from a lambda at the call
        : context_(static_cast<void*>(&make)),
          call_([](void* context, TweenValueSlot& slot) { (*static_cast<std::remove_reference_t<F>*>(context))(slot); }) {}

    void operator()(TweenValueSlot& slot) const { call_(context_, slot); }

private:
    void* context_;
    void (*call_)(void*, TweenValueSlot&);
};

}  // namespace engine::detail
