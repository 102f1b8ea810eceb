// Where Bullet's memory comes from: small blocks go back on a free list and are handed out again,
// large or strictly aligned ones go to malloc, and reserved room is there before the first request.

#include "engine/physics/BulletMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

namespace memory = engine::bulletmemory;

bool AlignedTo(const void* block, size_t alignment) { return reinterpret_cast<uintptr_t>(block) % alignment == 0; }

TEST(BulletMemoryTest, AFreedSmallBlockIsTheNextOneOfItsSizeAndEveryBlockIsAlignedAndWritable) {
    struct Case {
        size_t size;
        int alignment;
        bool pooled;
    };
    // A broadphase node (56 bytes, 16-aligned), the smallest, a list's largest, one byte past it, a
    // block that wants more alignment than the lists give.
    for (const Case& c : {Case{56, 16, true}, Case{1, 16, true}, Case{512, 16, true}, Case{513, 16, false},
                          Case{64, 64, false}, Case{0, 16, true}}) {
        void* first = memory::Allocate(c.size, c.alignment);
        ASSERT_NE(first, nullptr) << c.size;
        EXPECT_TRUE(AlignedTo(first, static_cast<size_t>(c.alignment))) << c.size << " aligned to " << c.alignment;
        std::memset(first, 0xAB, c.size);
        const size_t waiting = memory::FreeBlocks(c.size);
        memory::Free(first);
        if (c.pooled) {
            EXPECT_EQ(memory::FreeBlocks(c.size), waiting + 1) << c.size;
            EXPECT_EQ(memory::Allocate(c.size, c.alignment), first) << c.size << ": the freed block again";
            memory::Free(first);
        } else {
            EXPECT_EQ(memory::FreeBlocks(c.size), waiting) << c.size << " aligned to " << c.alignment << " is not kept";
        }
    }
    memory::Free(nullptr);
}

TEST(BulletMemoryTest, ReservedRoomServesThatManyRequestsFromTheList) {
    const size_t size = 200;
    memory::Reserve(size, 10);
    ASSERT_GE(memory::FreeBlocks(size), 10u);
    const size_t waiting = memory::FreeBlocks(size);
    std::vector<void*> taken;
    for (int i = 0; i < 10; ++i) taken.push_back(memory::Allocate(size, 16));
    EXPECT_EQ(memory::FreeBlocks(size), waiting - 10) << "each came off the list";
    for (void* block : taken) memory::Free(block);
    EXPECT_EQ(memory::FreeBlocks(size), waiting);
    memory::Reserve(size, 5);
    EXPECT_EQ(memory::FreeBlocks(size), waiting) << "a list already holding more is left as it is";
}

}  // namespace
