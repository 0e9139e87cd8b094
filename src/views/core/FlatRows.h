#pragma once

#include "views/core/LinkCells.h"
#include "views/core/LinkFilter.h"
#include "views/core/SortState.h"

#include <cstddef>
#include <optional>
#include <vector>

class KstvLinkInstance;
class OccurrenceSource;

/// The rows of the flat view: every link occurrence, or the view's own list of those that pass
/// its filter, in the order of its sort. Without a filter or a sort the view reads the scan's
/// occurrences in place and keeps no list.
class FlatRows {
public:
    /// The occurrences to show (not owned; null shows nothing). Filters and sorts again.
    void setSource(const OccurrenceSource* source);
    /// Forgets the rows, the filter and the sort, as for a new scan.
    void clear();
    void setOptions(const LinkViewOptions& options) { m_options = options; }
    const LinkViewOptions& options() const { return m_options; }

    /// Rebuilds the list of rows that pass, then applies the current sort again, so a sorted
    /// view stays sorted while the person searches.
    void filter(const LinkFilter& filter);
    const LinkFilter& currentFilter() const { return m_filter; }

    /// Sorts the shown rows by a column key; a key that orders nothing keeps the order.
    void sortBy(const SortState& sort);
    const SortState& currentSort() const { return m_sort; }

    std::size_t rowCount() const;
    KstvLinkInstance* rowAt(std::size_t row) const;
    /// Whether the view keeps a list of its own (a filter or a sort applies).
    bool hasOwnList() const { return m_rows.has_value(); }
    /// Every occurrence held, shown or not.
    std::size_t totalCount() const;
    /// Bytes the view's own list takes.
    std::size_t listBytes() const { return m_rows ? m_rows->capacity() * sizeof(KstvLinkInstance*) : 0; }

private:
    void rebuild();
    void applySort();

    const OccurrenceSource* m_source = nullptr;
    LinkViewOptions m_options;
    LinkFilter m_filter;
    SortState m_sort;
    std::optional<std::vector<KstvLinkInstance*>> m_rows;
};
