#pragma once
// Weak handle to a GameObject or Component: reads empty once its target was freed.
// Fields that refer to other objects hold these; raw pointers never outlive one call.

#include <cstddef>
#include <type_traits>

#include "engine/core/Object.h"

namespace engine {

template <class T>
class Handle {
public:
    constexpr Handle() = default;
    constexpr Handle(std::nullptr_t) {}
    Handle(T* target) : id_(target ? static_cast<const Object*>(target)->GetInstanceId() : ObjectId{}) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Handle(const Handle<U>& other) : Handle(other.Get()) {}

    /// The target, or nullptr once it was freed (or if the handle was never set).
    T* Get() const {
        // The id was taken from a T and a reused slot has another generation, so the cast is safe.
        return static_cast<T*>(Object::Resolve(id_));
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    void Reset() { id_ = {}; }
    ObjectId Id() const { return id_; }

    friend bool operator==(const Handle& a, const Handle& b) { return a.id_ == b.id_; }
    friend bool operator==(const Handle& a, std::nullptr_t) { return a.Get() == nullptr; }

private:
    ObjectId id_;
};

}  // namespace engine
