#pragma once

#include "model/CacheHint.h"

#include <QList>

#include <cstdint>

class KstvLinkInstance;
class OccurrenceBuffers;

/// The link occurrences on one side of a record, in the order they were added.
///
/// A list grows in buffers of a record store's `OccurrenceBuffers` when one is given and its
/// size is in their range, and then never frees them itself: they go with the store. Otherwise
/// its buffer is its own heap memory. A list is given the same buffers (or none) for its whole
/// life.
class OccurrenceArray {
public:
    using value_type = KstvLinkInstance*;
    using const_iterator = KstvLinkInstance* const*;

    OccurrenceArray() = default;
    OccurrenceArray(const OccurrenceArray&) = delete;
    OccurrenceArray& operator=(const OccurrenceArray&) = delete;
    ~OccurrenceArray() { release(); }

    qsizetype size() const { return qsizetype(m_size); }
    bool isEmpty() const { return m_size == 0; }
    KstvLinkInstance* at(qsizetype index) const
    {
        Q_ASSERT(index >= 0 && index < size());
        return m_data[index];
    }
    KstvLinkInstance* operator[](qsizetype index) const { return at(index); }
    KstvLinkInstance* first() const { return at(0); }
    KstvLinkInstance* last() const { return at(size() - 1); }
    const_iterator begin() const { return m_data; }
    const_iterator end() const { return m_data + m_size; }
    KstvLinkInstance* const* constData() const { return m_data; }
    /// The position of the first entry equal to `occurrence`; -1 when there is none.
    qsizetype indexOf(const KstvLinkInstance* occurrence) const;
    QList<KstvLinkInstance*> toList() const { return QList<KstvLinkInstance*>(begin(), end()); }

    void append(KstvLinkInstance* occurrence, OccurrenceBuffers* buffers = nullptr)
    {
        if (m_size == capacity())
            grow(buffers);
        m_data[m_size++] = occurrence;
    }
    /// Makes room for exactly `count` entries in all, when there is less.
    void reserve(qsizetype count, OccurrenceBuffers* buffers = nullptr);
    /// Empties the list and lets its buffer go.
    void clear();

    /// Starts fetching the place of the next entry into the cache. Changes nothing.
    void prefetchEnd() const { CacheHint::prefetch(m_data + m_size); }

private:
    // The top bit of m_capacity marks a buffer of the heap, which the list frees itself.
    static constexpr std::uint32_t onHeap = std::uint32_t(1) << 31;

    std::uint32_t capacity() const { return m_capacity & ~onHeap; }
    void grow(OccurrenceBuffers* buffers);
    void moveTo(std::uint32_t capacity, OccurrenceBuffers* buffers);
    void release();

    KstvLinkInstance** m_data = nullptr;
    std::uint32_t m_size = 0;
    std::uint32_t m_capacity = 0;
};
