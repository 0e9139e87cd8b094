#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

class KstvLinkInstance;

/// Memory for the occurrence lists of one store's records: buffers of `smallestCapacity`,
/// twice that, ... up to `largestCapacity` pointers, carved one after another from large blocks.
/// A buffer that a growing list left behind is kept for the next list that needs one of that
/// size, so a list's growth costs no heap call once the scan is under way. Everything goes at
/// once with `clear()` or the end of the object; a list never gives back its last buffer.
///
/// Shorter lists live on the heap: nearly every record's list outgrows its first small buffers
/// while links to it keep coming, and the heap can hand what they leave to anything else, where
/// this pool could only give it to lists of the same size.
///
/// One thread at a time, like the store that owns it.
class OccurrenceBuffers {
public:
    /// The smallest buffer handed out, in pointers.
    static constexpr std::uint32_t smallestCapacity = 32;
    /// The largest buffer handed out, in pointers; longer lists live on the heap.
    static constexpr std::uint32_t largestCapacity = 4096;

    OccurrenceBuffers() = default;
    OccurrenceBuffers(const OccurrenceBuffers&) = delete;
    OccurrenceBuffers& operator=(const OccurrenceBuffers&) = delete;
    ~OccurrenceBuffers() { clear(); }

    /// A buffer of `capacity` pointers, a power of two from `smallestCapacity` to `largestCapacity`.
    /// Throws std::bad_alloc when there is no memory.
    KstvLinkInstance** take(std::uint32_t capacity);
    /// A buffer of at least `count` pointers, from `smallestCapacity` to `largestCapacity`, for a list whose
    /// length is known ahead; sets `capacity` to its size. A kept buffer of the next power of two
    /// is taken when there is one (what lists outgrew serves pages filed later); otherwise
    /// exactly `count` are carved, and such a buffer is never kept for another list.
    KstvLinkInstance** takeAtLeast(std::uint32_t count, std::uint32_t& capacity);
    /// Keeps a buffer that `take(capacity)` answered for a later `take` of the same size.
    void giveBack(KstvLinkInstance** buffer, std::uint32_t capacity) noexcept;
    /// Frees every block; every buffer handed out becomes invalid.
    void clear() noexcept;

    /// Bytes held in blocks (what the buffers cost the process).
    std::size_t blockBytes() const { return m_blockBytes; }

private:
    static constexpr int classCount = std::countr_zero(largestCapacity) - std::countr_zero(smallestCapacity) + 1;
    static int classOf(std::uint32_t capacity);
    void addBlock(std::size_t atLeast);
    KstvLinkInstance** carve(std::size_t bytes);

    struct Block {
        void* memory;
        std::size_t bytes;
    };
    std::array<void*, classCount> m_free {};
    std::vector<Block> m_blocks;
    std::byte* m_next = nullptr;
    std::byte* m_end = nullptr;
    std::size_t m_blockBytes = 0;
};
