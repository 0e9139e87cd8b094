#include "model/OccurrenceArray.h"

#include "model/OccurrenceBuffers.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>

qsizetype OccurrenceArray::indexOf(const KstvLinkInstance* occurrence) const
{
    const const_iterator found = std::find(begin(), end(), occurrence);
    return found == end() ? -1 : qsizetype(found - begin());
}

void OccurrenceArray::reserve(qsizetype count, OccurrenceBuffers* buffers)
{
    if (count <= qsizetype(capacity()))
        return;
    // The capacity has 31 bits, less the one that marks the heap; no real page gets near.
    if (count > qsizetype(onHeap / 2))
        throw std::bad_alloc();
    moveTo(std::uint32_t(count), buffers);
}

void OccurrenceArray::grow(OccurrenceBuffers* buffers)
{
    const std::uint64_t doubled = std::bit_ceil(std::max<std::uint64_t>(2, std::uint64_t(capacity()) + 1));
    if (doubled > onHeap / 2)
        throw std::bad_alloc();
    moveTo(std::uint32_t(doubled), buffers);
}

void OccurrenceArray::moveTo(std::uint32_t wanted, OccurrenceBuffers* buffers)
{
    const std::size_t bytes = std::size_t(wanted) * sizeof(KstvLinkInstance*);
    KstvLinkInstance** grown = nullptr;
    bool grownOnHeap = true;
    if (buffers && wanted >= OccurrenceBuffers::smallestCapacity && wanted <= OccurrenceBuffers::largestCapacity) {
        // Sizes of two's powers come and go as lists grow; any other is a list filled at once.
        if (std::has_single_bit(wanted)) {
            grown = buffers->take(wanted);
        } else {
            std::uint32_t taken = 0;
            grown = buffers->takeAtLeast(wanted, taken);
            wanted = taken;
        }
        grownOnHeap = false;
    } else if (m_capacity & onHeap) {
        // The heap can often grow a block where it stands, large ones by remapping.
        grown = static_cast<KstvLinkInstance**>(std::realloc(m_data, bytes));
        if (!grown)
            throw std::bad_alloc();
        m_data = grown;
        m_capacity = wanted | onHeap;
        return;
    } else {
        grown = static_cast<KstvLinkInstance**>(std::malloc(bytes));
        if (!grown)
            throw std::bad_alloc();
    }
    if (m_size)
        std::memcpy(grown, m_data, std::size_t(m_size) * sizeof(KstvLinkInstance*));
    if (m_capacity & onHeap)
        std::free(m_data);
    else if (buffers && m_data && std::has_single_bit(capacity()))
        buffers->giveBack(m_data, capacity());
    m_data = grown;
    m_capacity = grownOnHeap ? (wanted | onHeap) : wanted;
}

void OccurrenceArray::release()
{
    if (m_capacity & onHeap)
        std::free(m_data);
}

void OccurrenceArray::clear()
{
    release();
    m_data = nullptr;
    m_size = 0;
    m_capacity = 0;
}
