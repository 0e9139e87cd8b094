#include "model/ReadyBlocks.h"

#include "model/BlockArena.h"

#include <system_error>

#ifdef __linux__
#include <unistd.h>
#endif

ReadyBlocks& ReadyBlocks::instance()
{
    static auto* blocks = new ReadyBlocks;
    return *blocks;
}

void* ReadyBlocks::take()
{
#ifdef __linux__
    void* block = nullptr;
    {
        const std::lock_guard lock(m_mutex);
        block = m_ready;
        m_ready = nullptr;
        m_refill = true;
        if (!m_thread.joinable() && !m_noThread) {
            try {
                m_thread = std::thread([this] { run(); });
            } catch (const std::system_error&) {
                // Without a thread to spare, every block is mapped by its taker.
                m_noThread = true;
            }
        }
    }
    m_wanted.notify_one();
    return block;
#else
    return nullptr;
#endif
}

bool ReadyBlocks::keep(void* block)
{
    const std::lock_guard lock(m_mutex);
    if (m_ready || !block)
        return false;
    m_ready = block;
    m_refill = false;
    return true;
}

void ReadyBlocks::run()
{
#ifdef __linux__
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wanted.wait(lock, [this] { return m_refill && !m_ready; });
        m_refill = false;
        lock.unlock();
        void* block = BlockMemory::mapLargestBlock();
        if (block) {
            // One write a page faults the block in here; with huge pages the first write of each
            // does it for the whole page.
            auto* bytes = static_cast<volatile char*>(block);
            for (std::size_t offset = 0; offset < BlockMemory::largestBlock; offset += page)
                bytes[offset] = 0;
        }
        lock.lock();
        if (m_ready) {
            // A block given back came first.
            lock.unlock();
            BlockMemory::unmapLargestBlock(block);
            lock.lock();
        } else {
            m_ready = block;
        }
    }
#endif
}
