#pragma once
// Private to engine/physics: where Bullet's memory comes from. Bullet asks for small blocks as it
// plays (a broadphase tree node whenever a leaf moves between its tree of moving boxes and its tree
// of still ones, a grown pair list) and hands them back moments later; kept in free lists by size,
// they are used again instead of going back to malloc, so a played frame allocates nothing once the
// lists have held as many blocks as the busiest moment before it. Bullet's allocator hook is one per
// process, so the lists are too (guarded: worlds of other threads share them).

#include <cstddef>

namespace engine::bulletmemory {

/// Routes Bullet's allocations through the free lists; the first call does it, later ones nothing.
/// Installed before main as well, so no block Bullet frees was taken from malloc behind the lists.
void Install();
/// Tops the free list of blocks that hold `size` bytes up to `count`, so that many requests of that
/// size find room without malloc. Sizes above the lists' largest go to malloc every time.
void Reserve(size_t size, size_t count);
/// The hook itself: a block of `size` bytes aligned to `alignment`, from its free list when one
/// waits there; nullptr when malloc fails.
void* Allocate(size_t size, int alignment);
/// Puts a block from Allocate back on its free list (a large one back to malloc); null is ignored.
void Free(void* block);
/// Blocks of `size` bytes waiting on their free list (tests).
size_t FreeBlocks(size_t size);

}  // namespace engine::bulletmemory
