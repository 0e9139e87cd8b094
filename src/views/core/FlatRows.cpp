/*
 * Decides which occurrences are shown and in what order, keeping a list of its own only when a
 * filter or a usable sort needs one. Changing the source or filter rebuilds that list and then
 * sorts it; row access reads the list if present, otherwise the source directly. The list holds
 * pointers obtained from the source, not copies.
 */
#include "views/core/FlatRows.h"

#include "views/core/OccurrenceMatcher.h"
#include "views/core/OccurrenceSort.h"
#include "views/core/OccurrenceSource.h"

void FlatRows::setSource(const OccurrenceSource* source)
{
    m_source = source;
    rebuild();
}

void FlatRows::clear()
{
    m_source = nullptr;
    m_rows.reset();
    m_sort = {};
    m_filter = {};
}

void FlatRows::filter(const LinkFilter& filter)
{
    m_filter = filter;
    rebuild();
}

void FlatRows::sortBy(const SortState& sort)
{
    m_sort = sort;
    if (!m_sort.isSet()) {
        // The source's order is lost once the list has been sorted in place, so dropping the sort
        // means building the rows afresh.
        rebuild();
        return;
    }
    applySort();
}

void FlatRows::rebuild()
{
    m_rows.reset();
    if (!m_source)
        return;
    if (!m_filter.isEmpty()) {
        const std::size_t count = m_source->occurrenceCount();
        std::vector<KstvLinkInstance*> rows;
        rows.reserve(count);
        OccurrenceMatcher matcher(m_filter);
        for (std::size_t i = 0; i < count; ++i) {
            KstvLinkInstance* occurrence = m_source->occurrenceAt(i);
            if (matcher.passes(*occurrence))
                rows.push_back(occurrence);
        }
        // The reserve was for every occurrence; with 12 passing out of 10,000 this asks to give
        // the unused slots back, and listBytes() counts capacity.
        rows.shrink_to_fit();
        m_rows = std::move(rows);
    }
    applySort();
}

void FlatRows::applySort()
{
    if (!m_source || !m_sort.isSet() || !OccurrenceSort::knowsKey(m_sort.key))
        return;
    // Without a filter there is no list yet, and sorting needs one to reorder.
    if (!m_rows) {
        const std::size_t count = m_source->occurrenceCount();
        std::vector<KstvLinkInstance*> rows(count);
        for (std::size_t i = 0; i < count; ++i)
            rows[i] = m_source->occurrenceAt(i);
        m_rows = std::move(rows);
    }
    OccurrenceSort::sort(*m_rows, m_sort.key, m_sort.ascending, m_options);
}

std::size_t FlatRows::rowCount() const
{
    // An engaged but empty list means nothing passed the filter: the answer is 0, not the source's
    // count.
    if (m_rows)
        return m_rows->size();
    return m_source ? m_source->occurrenceCount() : 0;
}

KstvLinkInstance* FlatRows::rowAt(std::size_t row) const
{
    if (row >= rowCount())
        return nullptr;
    return m_rows ? (*m_rows)[row] : m_source->occurrenceAt(row);
}

std::size_t FlatRows::totalCount() const { return m_source ? m_source->occurrenceCount() : 0; }
