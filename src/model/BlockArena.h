#pragma once

#include <algorithm>
#include <cstddef>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

/// Memory for the blocks of a `BlockArena`.
namespace BlockMemory {
/// The size of the largest block: on Linux one transparent huge page, which the kernel maps
/// with one fault instead of 512.
constexpr std::size_t largestBlock = std::size_t(2) << 20;
/// `bytes` of uninitialised memory aligned for any object; from `largestBlock` bytes up it
/// starts on a huge page boundary and is asked to be backed by huge pages.
/// Throws std::bad_alloc when there is no memory.
void* allocate(std::size_t bytes);
/// Gives back what `allocate(bytes)` answered.
void release(void* block, std::size_t bytes) noexcept;
/// A fresh, untouched mapping of `largestBlock` bytes on a huge page boundary, asked to be
/// backed by huge pages; null when the kernel refuses or the system has no such mappings.
void* mapLargestBlock();
/// Unmaps what `mapLargestBlock` answered; null is ignored.
void unmapLargestBlock(void* block) noexcept;
}

/// Objects made one after another in blocks: an object never moves while the arena holds it,
/// so plain pointers to it stay valid, and making one costs an allocation only once per block.
/// Blocks start small (a store that holds a few objects stays small) and double up to
/// `BlockMemory::largestBlock`. Objects are destroyed together, in the order they were made, by
/// `clear()` or the end of the arena.
template <typename T> class BlockArena {
    static_assert(alignof(T) <= alignof(std::max_align_t), "blocks are aligned for ordinary objects");
    static_assert(sizeof(T) <= BlockMemory::largestBlock / 2, "a largest block holds several objects");

public:
    BlockArena() = default;
    BlockArena(const BlockArena&) = delete;
    BlockArena& operator=(const BlockArena&) = delete;
    ~BlockArena() { clear(); }

    template <typename... Args> T& emplaceBack(Args&&... args)
    {
        if (m_blocks.empty() || m_blocks.back().used == m_blocks.back().capacity)
            addBlock();
        Block& block = m_blocks.back();
        T* made = new (block.objects + block.used) T(std::forward<Args>(args)...);
        ++block.used;
        ++m_size;
        return *made;
    }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    /// The object made `index`-th (from 0); checked like the standard containers' `at`.
    T& at(std::size_t index)
    {
        if (index >= m_size)
            throw std::out_of_range("BlockArena::at");
        const auto after = std::upper_bound(m_blocks.begin(), m_blocks.end(), index,
            [](std::size_t wanted, const Block& block) { return wanted < block.first; });
        const Block& block = *(after - 1);
        return block.objects[index - block.first];
    }

    /// Destroys every object; every pointer handed out becomes invalid.
    void clear()
    {
        for (Block& block : m_blocks) {
            for (std::size_t i = 0; i < block.used; ++i)
                block.objects[i].~T();
            BlockMemory::release(block.objects, bytesFor(block.capacity));
        }
        m_blocks.clear();
        m_size = 0;
    }

private:
    struct Block {
        T* objects;
        std::size_t capacity;
        std::size_t used;
        std::size_t first; ///< index of the block's first object
    };

    static constexpr std::size_t firstCapacity = 32;
    static constexpr std::size_t largestCapacity = BlockMemory::largestBlock / sizeof(T);

    // A largest block takes its whole huge page, which holds as many objects as fit.
    static std::size_t bytesFor(std::size_t capacity)
    {
        return capacity == largestCapacity ? BlockMemory::largestBlock : capacity * sizeof(T);
    }

    void addBlock()
    {
        const std::size_t capacity = m_blocks.empty() ? std::min(firstCapacity, largestCapacity)
                                                      : std::min(m_blocks.back().capacity * 2, largestCapacity);
        m_blocks.reserve(m_blocks.size() + 1);
        auto* objects = static_cast<T*>(BlockMemory::allocate(bytesFor(capacity)));
        m_blocks.push_back(Block { objects, capacity, 0, m_size });
    }

    std::vector<Block> m_blocks;
    std::size_t m_size = 0;
};
