/*
 * Hands out pointer buffers by moving m_next through large blocks, and keeps returned ones in a
 * free list for each power-of-two size. A request looks in its free list first and carves new
 * memory only when that is empty. When a carve does not fit, the rest of the block goes to the
 * free lists and a new block starts. Blocks are released only together, in clear().
 */
#include "model/OccurrenceBuffers.h"

#include "model/BlockArena.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <new>

namespace {

// Blocks start small, so that a page tool's store of a few records stays small, and double up
// to a huge page.
constexpr std::size_t firstBlock = std::size_t(16) << 10;

}

int OccurrenceBuffers::classOf(std::uint32_t capacity)
{
    assert(std::has_single_bit(capacity) && capacity >= smallestCapacity && capacity <= largestCapacity);
    // A capacity of 32 gives class 0, 64 gives 1 and 4096 gives 7.
    return std::countr_zero(capacity) - std::countr_zero(smallestCapacity);
}

KstvLinkInstance** OccurrenceBuffers::take(std::uint32_t capacity)
{
    const int sizeClass = classOf(capacity);
    // A free buffer holds the pointer to the next one in its own first bytes, so the lists need no
    // memory besides.
    if (void* kept = m_free[std::size_t(sizeClass)]) {
        m_free[std::size_t(sizeClass)] = *static_cast<void**>(kept);
        return static_cast<KstvLinkInstance**>(kept);
    }
    return carve(std::size_t(capacity) * sizeof(KstvLinkInstance*));
}

KstvLinkInstance** OccurrenceBuffers::takeAtLeast(std::uint32_t count, std::uint32_t& capacity)
{
    assert(count >= smallestCapacity && count <= largestCapacity);
    // For a count of 100, a kept buffer of 128 is used if there is one; otherwise exactly 100 are
    // carved.
    const std::uint32_t rounded = std::bit_ceil(count);
    if (m_free[std::size_t(classOf(rounded))]) {
        capacity = rounded;
        return take(rounded);
    }
    capacity = count;
    return carve(std::size_t(count) * sizeof(KstvLinkInstance*));
}

KstvLinkInstance** OccurrenceBuffers::carve(std::size_t bytes)
{
    if (std::size_t(m_end - m_next) < bytes)
        addBlock(bytes);
    auto* buffer = reinterpret_cast<KstvLinkInstance**>(m_next);
    m_next += bytes;
    return buffer;
}

void OccurrenceBuffers::giveBack(KstvLinkInstance** buffer, std::uint32_t capacity) noexcept
{
    if (!buffer)
        return;
    const int sizeClass = classOf(capacity);
    *reinterpret_cast<void**>(buffer) = m_free[std::size_t(sizeClass)];
    m_free[std::size_t(sizeClass)] = buffer;
}

void OccurrenceBuffers::addBlock(std::size_t atLeast)
{
    // What is left of the current block is cut into the largest buffers that fit, so that it
    // serves later lists instead of lying idle.
    for (std::uint32_t capacity = largestCapacity; capacity >= smallestCapacity; capacity /= 2) {
        // With 8-byte pointers, a rest of 800 bytes becomes one buffer of 64 pointers and one of
        // 32, and the last 32 bytes stay unused.
        const std::size_t bytes = std::size_t(capacity) * sizeof(KstvLinkInstance*);
        while (std::size_t(m_end - m_next) >= bytes) {
            giveBack(reinterpret_cast<KstvLinkInstance**>(m_next), capacity);
            m_next += bytes;
        }
    }
    std::size_t bytes = m_blocks.empty() ? firstBlock : std::min(m_blocks.back().bytes * 2, BlockMemory::largestBlock);
    // A buffer of 4096 eight-byte pointers takes 32 KiB, more than the first block's 16 KiB, so
    // the request sets the lower limit.
    bytes = std::max(bytes, atLeast);
    // Room is made before the block is allocated, so push_back cannot throw and lose the new
    // memory.
    m_blocks.reserve(m_blocks.size() + 1);
    void* memory = BlockMemory::allocate(bytes);
    m_blocks.push_back(Block { memory, bytes });
    m_blockBytes += bytes;
    m_next = static_cast<std::byte*>(memory);
    m_end = m_next + bytes;
}

void OccurrenceBuffers::clear() noexcept
{
    for (const Block& block : m_blocks)
        BlockMemory::release(block.memory, block.bytes);
    m_blocks.clear();
    // The free lists point into the blocks just released and must be emptied with them.
    m_free.fill(nullptr);
    m_next = m_end = nullptr;
    m_blockBytes = 0;
}
