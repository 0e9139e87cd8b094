#pragma once

#include <cstddef>

/// Hints to the processor's cache. They change nothing a program can observe and never fault, so
/// any address may be given.
namespace CacheHint {

/// Starts fetching the cache line that holds `address`.
///
/// An asm statement rather than `__builtin_prefetch`: at -O2, GCC 12 drops a `__builtin_prefetch`
/// in some guarded forms, and those of the URL index (guarded by its seed and size) never reached
/// the optimised build.
inline void prefetch(const void* address)
{
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("prefetcht0 (%0)" : : "r"(address));
#else
    __builtin_prefetch(address);
#endif
}

/// Starts fetching every cache line of the `count` bytes at `bytes`.
inline void prefetchBytes(const char* bytes, std::size_t count)
{
    constexpr std::size_t cacheLine = 64;
    if (count == 0)
        return;
    for (std::size_t offset = 0; offset < count; offset += cacheLine)
        prefetch(bytes + offset);
    prefetch(bytes + count - 1);
}

} // namespace CacheHint
