#pragma once

#include "views/core/LinkCells.h"
#include "views/core/LinkFilter.h"
#include "views/core/SortState.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

class KstvLinkInstance;
class KstvUrl;
class OccurrenceSource;

/// Which status of a link's target names its group in the by-status view ("byStatusWhichStatus").
enum class StatusGrouping : int {
    /// The first response of a redirect chain, or the status itself.
    Initial = 0,
    /// The stored (final) status.
    Final = 1,
    /// The status as shown: "final < initial" while redirects are reported.
    Shown = 2,
};

/// The rows of the by-status view: one group per distinct status text, holding the occurrences
/// whose target has it and that pass the view's filter. A target without status (never checked)
/// or an occurrence without target is in no group.
///
/// Groups are ordered by their status text (ignoring case, then exactly), ascending or descending
/// as the status column was last sorted, so the order never depends on hashing and survives each
/// rebuild; a sort by another column orders the occurrences inside every group and survives too.
class ByStatusGroups {
public:
    void setSource(const OccurrenceSource* source);
    /// Forgets the rows, the filter and the sort, as for a new scan.
    void clear();
    void setOptions(const LinkViewOptions& options) { m_options = options; }
    const LinkViewOptions& options() const { return m_options; }

    /// Rebuilds the groups from the current occurrences, filter, grouping and sorts.
    void rebuild();
    void filter(const LinkFilter& filter);
    const LinkFilter& currentFilter() const { return m_filter; }
    /// "status" orders the groups; any other key the occurrences inside each group.
    void sortBy(const SortState& sort);

    /// The group key of an occurrence by a grouping choice ("" when it belongs to no group).
    static QString groupKey(const KstvLinkInstance& occurrence, const LinkViewOptions& options);

    std::size_t groupCount() const { return m_groups.size(); }
    const QString& groupStatus(std::size_t group) const { return m_groups[group].status; }
    std::size_t childCount(std::size_t group) const { return m_groups[group].end - m_groups[group].begin; }
    KstvLinkInstance* child(std::size_t group, std::size_t index) const;
    /// Every occurrence held, grouped or not.
    std::size_t totalCount() const;
    /// Bytes the view's own lists take.
    std::size_t listBytes() const
    {
        return m_rows.capacity() * sizeof(KstvLinkInstance*) + m_groups.capacity() * sizeof(Group);
    }

private:
    struct Group {
        QString status;
        std::uint32_t begin = 0;
        std::uint32_t end = 0;
    };

    void orderGroups();
    void sortInsideGroups();

    const OccurrenceSource* m_source = nullptr;
    LinkViewOptions m_options;
    LinkFilter m_filter;
    bool m_statusAscending = true;
    SortState m_childSort;
    std::vector<Group> m_groups;
    std::vector<KstvLinkInstance*> m_rows;
};
