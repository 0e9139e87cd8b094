#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

/// Largest blocks of `BlockMemory` mapped and faulted in ahead, on a thread of their own.
///
/// A growing store takes a new largest block every few thousand objects, and touching a fresh
/// block costs the taker a page fault per page (or the zeroing of a huge page) in the middle of
/// filing. Here one block is kept ready: taking it asks the thread for the next, and a block given
/// back is kept when none is ready. Only Linux maps them; elsewhere nothing is ever ready.
class ReadyBlocks {
public:
    /// The process's instance; its thread starts with the first `take`. Neither ends before the
    /// process does, so a store destroyed late in the process's exit can still give blocks back.
    static ReadyBlocks& instance();

    ReadyBlocks(const ReadyBlocks&) = delete;
    ReadyBlocks& operator=(const ReadyBlocks&) = delete;

    /// A mapped, faulted-in block of `BlockMemory::largestBlock` bytes, aligned on a huge page,
    /// or null when none is ready yet; either way the next one is asked for.
    void* take();
    /// Keeps a block of `BlockMemory::largestBlock` bytes for the next `take` when none is ready;
    /// answers false when it did not keep it (the caller unmaps it).
    bool keep(void* block);

private:
    ReadyBlocks() = default;
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wanted;
    void* m_ready = nullptr;
    bool m_refill = false;
    bool m_noThread = false;
    std::thread m_thread;
};
