/*
 * Maps keys to script names and back through one table indexed by the key's value.
 */
#include "engine/input/Key.h"

#include <array>

namespace engine {

namespace {

// In Key order; the letters, digits and function keys follow the enum's runs.
constexpr std::array<std::string_view, KEY_COUNT> NAMES = {
    "space", "escape", "return", "backspace", "tab", "up", "down", "left", "right",
    "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t", "u",
    "v", "w", "x", "y", "z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12", "back",
};
// A missing name would leave the array's last element empty and fail here; one name too many does
// not compile at all.
static_assert(NAMES.back() == "back", "one name per key, in Key order");

}  // namespace

std::string_view KeyName(Key key) {
    // Key::Count equals KEY_COUNT, so it takes the empty branch instead of reading past the table.
    size_t index = static_cast<size_t>(key);
    return index < KEY_COUNT ? NAMES[index] : std::string_view();
}

std::optional<Key> KeyFromName(std::string_view name) {
    for (size_t i = 0; i < KEY_COUNT; ++i)
        if (NAMES[i] == name) return static_cast<Key>(i);
    return std::nullopt;
}

}  // namespace engine
