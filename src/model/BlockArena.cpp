/*
 * Hands out and takes back memory by size. On Linux, requests below `largestBlock` use operator
 * new, a request of exactly that size first asks the `ReadyBlocks` store, and the rest are mapped
 * on a huge page boundary. Since the size alone chooses the route back, `release` must get the
 * same byte count as `allocate`.
 */
#include "model/BlockArena.h"

#include "model/ReadyBlocks.h"

#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace BlockMemory {

#ifdef __linux__

namespace {

    // Rounds up to whole huge pages; the mask works because `largestBlock` is a power of two. One
    // byte over 2 MiB becomes 4 MiB.
    std::size_t mappedSize(std::size_t bytes) { return (bytes + largestBlock - 1) & ~(largestBlock - 1); }

    // One huge page more than needed, then the unaligned head and tail given back: what is left
    // starts on a huge page boundary, which the kernel needs before it backs the range with huge
    // pages.
    void* mapAligned(std::size_t bytes)
    {
        const std::size_t span = bytes + largestBlock;
        void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            return nullptr;
        const auto start = reinterpret_cast<std::uintptr_t>(mapped);
        // For 2 MiB mapped from address 3 MiB, the span ends at 7 MiB; 4 to 6 MiB is kept and 1
        // MiB is unmapped at each side.
        const std::uintptr_t aligned = (start + largestBlock - 1) & ~std::uintptr_t(largestBlock - 1);
        if (aligned > start)
            munmap(mapped, aligned - start);
        const std::uintptr_t end = aligned + bytes;
        if (start + span > end)
            munmap(reinterpret_cast<void*>(end), start + span - end);
        auto* block = reinterpret_cast<void*>(aligned);
        // Only advice: its result is ignored because the block works with ordinary pages too.
        madvise(block, bytes, MADV_HUGEPAGE);
        return block;
    }

}

void* allocate(std::size_t bytes)
{
    if (bytes < largestBlock)
        return ::operator new(bytes);
    if (bytes == largestBlock) {
        if (void* ready = ReadyBlocks::instance().take())
            return ready;
    }
    if (void* block = mapAligned(mappedSize(bytes)))
        return block;
    throw std::bad_alloc();
}

void release(void* block, std::size_t bytes) noexcept
{
    if (!block)
        return;
    if (bytes < largestBlock) {
        ::operator delete(block);
        return;
    }
    if (bytes == largestBlock && ReadyBlocks::instance().keep(block))
        return;
    munmap(block, mappedSize(bytes));
}

void* mapLargestBlock() { return mapAligned(largestBlock); }

void unmapLargestBlock(void* block) noexcept
{
    if (block)
        munmap(block, largestBlock);
}

#else

void* allocate(std::size_t bytes) { return ::operator new(bytes); }

void release(void* block, std::size_t) noexcept { ::operator delete(block); }

void* mapLargestBlock() { return nullptr; }

void unmapLargestBlock(void*) noexcept { }

#endif

}
