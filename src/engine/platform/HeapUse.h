#pragma once
// How much of the C heap is in use, for soak runs that watch for leaks.

#include <cstddef>

namespace engine {

/// Bytes the allocator has handed out and not yet had back.
size_t HeapInUseBytes();

}  // namespace engine
