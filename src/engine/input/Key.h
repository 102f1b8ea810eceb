#pragma once
// Keyboard keys the engine reports, and the names input scripts give them ("space", "f1", "a", "0", "back").

#include <bitset>
#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

enum class Key : uint8_t {
    Space, Escape, Return, Backspace, Tab,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    /// The browser's or the phone's Back.
    Back,
    Count
};

inline constexpr size_t KEY_COUNT = static_cast<size_t>(Key::Count);
/// One bit per key, indexed by the Key's value.
using KeySet = std::bitset<KEY_COUNT>;

/// The script name of a key: "space", "escape", "return", "backspace", "tab", "up", "down", "left",
/// "right", "a" to "z", "0" to "9", "f1" to "f12", "back"; "" for Key::Count.
std::string_view KeyName(Key key);
/// The key with exactly this name (lower case, as KeyName spells it), or nullopt.
std::optional<Key> KeyFromName(std::string_view name);

}  // namespace engine
