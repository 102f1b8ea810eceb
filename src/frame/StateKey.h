#pragma once
// The key a StateManager files its states under: a value of any enumeration, kept with its type, so
// one manager can mix enumerations and Mode::Run never equals Menu::Run even when both are 2.
//
//   enum class Mode { Idle, Run };
//   inline engine::EnumNames<Mode> ReflectEnum(Mode*) { return {{"Idle", Mode::Idle}, {"Run", Mode::Run}}; }
//   manager->ChangeState(Mode::Run);   // logs "Change state to: Run"
//
// A key's name (for log lines) comes from StateKeyName: by default the enumeration's ReflectEnum names
// (the same ones content uses, see engine/content/FieldTraits.h), else the value's number. An overload
// `std::string StateKeyName(E)` declared beside the enumeration replaces the default for E.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

#include "engine/content/FieldTraits.h"

/// The name of an enumeration value: its ReflectEnum name, or its number when it has none.
template <class E>
    requires std::is_enum_v<E>
std::string StateKeyName(E key) {
    if constexpr (engine::ReflectedEnum<E>) {
        for (const auto& [name, value] : ReflectEnum(static_cast<E*>(nullptr)))
            if (value == key) return std::string(name);
    }
    return std::to_string(static_cast<std::underlying_type_t<E>>(key));
}

class StateKey {
public:
    /// No key (a manager before its first change).
    StateKey() = default;
    /// Any enumeration value converts implicitly, so callers pass Mode::Run where a key is asked for.
    template <class E>
        requires std::is_enum_v<E>
    StateKey(E key) : type_(typeid(E)), value_(static_cast<int64_t>(key)), name_(&NameOf<E>) {}

    /// False for the empty key.
    bool IsSet() const { return name_ != nullptr; }
    explicit operator bool() const { return IsSet(); }
    /// Whether this is a value of enumeration E.
    template <class E> bool Is() const { return type_ == std::type_index(typeid(E)); }
    /// The value as E; only meaningful when Is<E>().
    template <class E> E As() const { return static_cast<E>(value_); }
    /// The name log lines use (see StateKeyName); "none" for the empty key.
    std::string Name() const { return name_ ? name_(value_) : std::string("none"); }

    friend bool operator==(const StateKey& a, const StateKey& b) { return a.type_ == b.type_ && a.value_ == b.value_; }

    struct Hash {
        size_t operator()(const StateKey& key) const {
            return std::hash<std::type_index>()(key.type_) * 31u + std::hash<int64_t>()(key.value_);
        }
    };

private:
    template <class E>
    static std::string NameOf(int64_t value) {
        // Unqualified, so an overload declared beside E is found (argument-dependent lookup).
        return StateKeyName(static_cast<E>(value));
    }

    std::type_index type_ = typeid(void);
    int64_t value_ = 0;
    std::string (*name_)(int64_t) = nullptr;
};
