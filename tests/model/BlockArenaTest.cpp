#include "model/BlockArena.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

template <std::size_t Padding> struct Tracked {
    Tracked(std::vector<int>& log, int id)
        : log(log)
        , id(id)
    {
        payload.fill(char(id));
    }
    ~Tracked() { log.push_back(id); }
    std::vector<int>& log;
    int id;
    std::array<char, Padding> payload {};
};

// Objects stay where they were made while later ones fill new blocks, each is found by its
// index, and each is destroyed exactly once, in the order made, by clear() and by the end.
template <typename T> void checkArena(int count)
{
    std::vector<int> destroyed;
    {
        BlockArena<T> arena;
        std::vector<T*> made;
        for (int i = 0; i < count; ++i)
            made.push_back(&arena.emplaceBack(destroyed, i));
        for (int i = 0; i < count; ++i) {
            ASSERT_EQ(&arena.at(std::size_t(i)), made[std::size_t(i)]) << i;
            ASSERT_EQ(made[std::size_t(i)]->id, i);
            ASSERT_EQ(made[std::size_t(i)]->payload.back(), char(i));
        }
        EXPECT_THROW(arena.at(std::size_t(count)), std::out_of_range);

        arena.clear();
        std::vector<int> expected(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            expected[std::size_t(i)] = i;
        EXPECT_EQ(destroyed, expected);
        EXPECT_TRUE(arena.empty());

        destroyed.clear();
        arena.emplaceBack(destroyed, 20);
        arena.emplaceBack(destroyed, 21);
        EXPECT_EQ(arena.size(), 2u);
    }
    EXPECT_EQ(destroyed, (std::vector<int> { 20, 21 }));
}

}

// Small objects go through the doubling blocks into the largest ones; objects of 128 KiB start
// in largest blocks at once.
TEST(BlockArena, StableAddressesAndOrderlyDestruction)
{
    checkArena<Tracked<40>>(100000);
    checkArena<Tracked<128 * 1024 - 64>>(40);
}

// Largest blocks may come mapped ahead by another thread or be ones given back before: each must
// start on a huge page boundary, be writable to its end and be no other block still in use.
TEST(BlockArena, LargestBlocksComeReadyAndGoBack)
{
    constexpr std::size_t size = BlockMemory::largestBlock;
    for (int round = 0; round < 40; ++round) {
        std::array<char*, 3> blocks {};
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            blocks[i] = static_cast<char*>(BlockMemory::allocate(size));
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(blocks[i]) % size, 0u);
            std::memset(blocks[i], int(i + 1), size);
        }
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            ASSERT_EQ(blocks[i][0], char(i + 1)) << "two blocks in use share memory";
            ASSERT_EQ(blocks[i][size - 1], char(i + 1));
        }
        // Given back in varying order, so both a kept block and a fresh one get taken next.
        for (std::size_t i = 0; i < blocks.size(); ++i)
            BlockMemory::release(blocks[(i + std::size_t(round)) % blocks.size()], size);
    }
}
