#pragma once

#include "views/core/LinkCells.h"
#include "views/core/LinkFilter.h"
#include "views/core/SortState.h"

#include <QHash>

#include <cstddef>
#include <span>
#include <vector>

class KstvLinkInstance;
class KstvUrl;

/// The rows of the by-link view: the scan's URL records that pass the view's filter (record form)
/// and, under each, the occurrences that link to it.
///
/// Sorting has two levels. A key of an occurrence column ("linktext", "onpageurl", the rel flags,
/// "rel", "targetAttr", "hreflang") keeps the records in their order and orders each record's
/// occurrences; "internal" orders both; a date key ("timeStamp") leaves the order; any other key
/// orders the records.
class ByLinkRows {
public:
    /// The records in order of discovery (copied: a list of pointers). Filters again.
    void setRecords(std::vector<KstvUrl*> records);
    /// Forgets the rows, the filter and the sort, as for a new scan.
    void clear();
    void setOptions(const LinkViewOptions& options) { m_options = options; }

    void filter(const LinkFilter& filter);
    const LinkFilter& currentFilter() const { return m_filter; }
    void sortBy(const SortState& sort);
    const SortState& currentSort() const { return m_sort; }

    std::size_t rowCount() const { return m_rows.size(); }
    KstvUrl* rowAt(std::size_t row) const { return row < m_rows.size() ? m_rows[row] : nullptr; }
    std::size_t recordCount() const { return m_records.size(); }
    /// The record's inbound occurrences in the order of the current sort.
    std::span<KstvLinkInstance* const> children(const KstvUrl& record) const;
    /// Bytes the view's own lists take, the sorted children made so far included.
    std::size_t listBytes() const;

    /// Keys that order the occurrences under the records (matched exactly).
    static bool isOccurrenceKey(const QString& key);

private:
    void rebuild();
    void applySort();

    std::vector<KstvUrl*> m_records;
    std::vector<KstvUrl*> m_rows;
    LinkViewOptions m_options;
    LinkFilter m_filter;
    SortState m_sort;
    // Sorted children, made when a record is first expanded under an occurrence sort.
    mutable QHash<const KstvUrl*, std::vector<KstvLinkInstance*>> m_sortedChildren;
};
