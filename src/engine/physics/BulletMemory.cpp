#include "engine/physics/BulletMemory.h"

#include <LinearMath/btAlignedAllocator.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

namespace engine::bulletmemory {

namespace {

/// Every block starts with this much room for its header; malloc's own alignment, and the most
/// Bullet asks of a small block.
constexpr size_t HEADER = 16;
/// Small sizes go up by this step; the largest kept is STEP × CLASSES bytes.
constexpr size_t STEP = 16;
constexpr size_t CLASSES = 32;
/// The class of a block that went straight to malloc.
constexpr uint32_t UNPOOLED = UINT32_MAX;

struct Header {
    uint32_t sizeClass;
    uint32_t unused;
    void* raw;  // what malloc gave an unpooled block
};
static_assert(sizeof(Header) <= HEADER);

/// Free blocks of each class, linked through their first bytes.
struct Lists {
    std::mutex mutex;
    void* head[CLASSES] = {};
    size_t count[CLASSES] = {};
};

/// Never destroyed: Bullet objects living until exit free their blocks after every static dies.
Lists& TheLists() {
    static Lists* lists = new Lists;
    return *lists;
}

size_t ClassOf(size_t size) { return size == 0 ? 0 : (size - 1) / STEP; }

Header* HeaderOf(void* block) { return reinterpret_cast<Header*>(static_cast<char*>(block) - HEADER); }

/// A fresh block of `sizeClass` from malloc, or nullptr.
void* Fresh(size_t sizeClass) {
    char* raw = static_cast<char*>(std::malloc(HEADER + (sizeClass + 1) * STEP));
    if (!raw) return nullptr;
    auto* header = reinterpret_cast<Header*>(raw);
    header->sizeClass = static_cast<uint32_t>(sizeClass);
    header->raw = raw;
    return raw + HEADER;
}

void Push(Lists& lists, size_t sizeClass, void* block) {
    std::memcpy(block, &lists.head[sizeClass], sizeof(void*));
    lists.head[sizeClass] = block;
    ++lists.count[sizeClass];
}

/// Installs the lists while the program starts, before anything can ask Bullet for memory.
[[maybe_unused]] const bool installedAtStart = (Install(), true);

}  // namespace

void* Allocate(size_t size, int alignment) {
    const size_t align = alignment > 0 ? static_cast<size_t>(alignment) : 1;
    if (align <= HEADER && ClassOf(size) < CLASSES) {
        const size_t sizeClass = ClassOf(size);
        Lists& lists = TheLists();
        {
            std::lock_guard lock(lists.mutex);
            if (void* block = lists.head[sizeClass]) {
                std::memcpy(&lists.head[sizeClass], block, sizeof(void*));
                --lists.count[sizeClass];
                return block;
            }
        }
        return Fresh(sizeClass);
    }
    // Large or strictly aligned: malloc's block with room to align inside it and the header before.
    char* raw = static_cast<char*>(std::malloc(size + align + HEADER));
    if (!raw) return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw) + HEADER;
    char* block = raw + HEADER + ((align - start % align) % align);
    Header* header = HeaderOf(block);
    header->sizeClass = UNPOOLED;
    header->raw = raw;
    return block;
}

void Free(void* block) {
    if (!block) return;
    Header* header = HeaderOf(block);
    if (header->sizeClass == UNPOOLED) {
        std::free(header->raw);
        return;
    }
    Lists& lists = TheLists();
    std::lock_guard lock(lists.mutex);
    Push(lists, header->sizeClass, block);
}

void Install() {
    static std::once_flag once;
    std::call_once(once, [] { btAlignedAllocSetCustomAligned(Allocate, Free); });
}

void Reserve(size_t size, size_t count) {
    if (ClassOf(size) >= CLASSES) return;
    const size_t sizeClass = ClassOf(size);
    Lists& lists = TheLists();
    std::lock_guard lock(lists.mutex);
    while (lists.count[sizeClass] < count) {
        void* block = Fresh(sizeClass);
        if (!block) return;
        Push(lists, sizeClass, block);
    }
}

size_t FreeBlocks(size_t size) {
    if (ClassOf(size) >= CLASSES) return 0;
    Lists& lists = TheLists();
    std::lock_guard lock(lists.mutex);
    return lists.count[ClassOf(size)];
}

}  // namespace engine::bulletmemory
