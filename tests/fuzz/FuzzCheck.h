#pragma once
// What the fuzz targets share: a failed property stops the process at once, so libFuzzer keeps the
// input as a crash and a corpus replay fails its test; and the content setup the game runs at start.

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace fuzz {

/// Aborts, naming the target and the broken property, when `condition` is false.
inline void Require(bool condition, const char* target, std::string_view what) {
    if (condition) return;
    std::fprintf(stderr, "%s: %.*s\n", target, static_cast<int>(what.size()), what.data());
    std::abort();
}

/// Registers every content type (once per process) and points the next world made at the shipped content.
void PrepareContent();

/// The input as text; the decoders take any bytes, invalid UTF-8 included.
inline std::string_view AsText(const unsigned char* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzz
