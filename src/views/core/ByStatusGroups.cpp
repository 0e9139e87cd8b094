/*
 * Sorts the source's occurrences into groups by status text, with all rows in one array and each
 * group holding a range of it. rebuild() filters, assigns group numbers, places the rows group by
 * group, then orders the groups and the rows inside them. A new source or filter rebuilds at once,
 * but setOptions() only stores, so rebuild() has to be called before a new grouping choice shows.
 * The source is borrowed and must outlive its use here; clear() lets go of it.
 */
#include "views/core/ByStatusGroups.h"

#include "model/KstvLinkInstance.h"
#include "model/KstvUrl.h"
#include "model/ModelSettings.h"
#include "views/core/OccurrenceMatcher.h"
#include "views/core/OccurrenceSort.h"
#include "views/core/OccurrenceSource.h"
#include "views/core/RankedSort.h"

#include "views/core/PointerMap.h"

#include <QHash>

#include <algorithm>

void ByStatusGroups::setSource(const OccurrenceSource* source)
{
    m_source = source;
    rebuild();
}

void ByStatusGroups::clear()
{
    m_source = nullptr;
    m_groups.clear();
    m_childSort = {};
    m_statusAscending = true;
    m_filter = {};
    m_rows.clear();
    m_rows.shrink_to_fit();
}

void ByStatusGroups::filter(const LinkFilter& filter)
{
    m_filter = filter;
    rebuild();
}

QString ByStatusGroups::groupKey(const KstvLinkInstance& occurrence, const LinkViewOptions& options)
{
    const KstvUrl* target = occurrence.target();
    if (!target)
        return QString();
    switch (StatusGrouping(options.statusGrouping)) {
    case StatusGrouping::Initial:
        return target->getInitialStatus();
    case StatusGrouping::Final:
        return target->getFinalStatus();
    case StatusGrouping::Shown:
        return target->getStatus(options.model);
    }
    // Reached when the stored number matches no enumerator; the occurrence's own status then names
    // the group.
    return occurrence.getStatus(options.model);
}

void ByStatusGroups::rebuild()
{
    m_groups.clear();
    m_rows.clear();
    if (!m_source)
        return;
    // The key depends on the target alone, so it is read once per target.
    PointerMap<std::uint32_t> groupOfTarget(1 << 16);
    QHash<QString, std::uint32_t> groupOfKey;
    std::vector<std::uint32_t> rowGroup;
    std::vector<std::uint32_t> groupSizes;
    // Marks a target whose key is empty. It is remembered like a real group number, so such a
    // target is not asked for its status again.
    constexpr std::uint32_t noGroup = UINT32_MAX;
    OccurrenceMatcher matcher(m_filter);
    const std::size_t count = m_source->occurrenceCount();
    m_rows.reserve(count);
    rowGroup.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        KstvLinkInstance* occurrence = m_source->occurrenceAt(i);
        if (!matcher.passes(*occurrence))
            continue;
        std::uint32_t group = noGroup;
        if (const std::uint32_t* known = groupOfTarget.find(occurrence->target())) {
            group = *known;
        } else {
            const QString key = groupKey(*occurrence, m_options);
            if (!key.isEmpty()) {
                const auto existing = groupOfKey.constFind(key);
                if (existing != groupOfKey.constEnd()) {
                    group = *existing;
                } else {
                    // Groups are numbered by first appearance; rowGroup and groupSizes rely on
                    // these numbers until the rows are placed.
                    group = std::uint32_t(m_groups.size());
                    groupOfKey.insert(key, group);
                    m_groups.push_back({ key, 0, 0 });
                    groupSizes.push_back(0);
                }
            }
            groupOfTarget.insert(occurrence->target(), group);
        }
        if (group == noGroup)
            continue;
        m_rows.push_back(occurrence);
        rowGroup.push_back(group);
        ++groupSizes[group];
    }
    // Place each group's occurrences together, in collection order.
    std::uint32_t start = 0;
    // Each group starts where the one before it stops: sizes 2 and 3 give starts 0 and 2. `end`
    // begins at the start and serves as the write position below, finishing at 2 and 5.
    for (std::size_t g = 0; g < m_groups.size(); ++g) {
        m_groups[g].begin = start;
        m_groups[g].end = start;
        start += groupSizes[g];
    }
    std::vector<KstvLinkInstance*> placed(m_rows.size());
    // Rows a, b, c, d, e with groups 0, 1, 1, 0, 1 become a, d, b, c, e.
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        placed[m_groups[rowGroup[i]].end++] = m_rows[i];
    m_rows = std::move(placed);
    // Must follow the placement, since rowGroup holds indices into m_groups that this call makes
    // invalid.
    orderGroups();
    sortInsideGroups();
}

void ByStatusGroups::sortBy(const SortState& sort)
{
    // Only the group entries move; their ranges travel with them, so the rows need neither
    // rebuilding nor sorting.
    if (sort.key.compare(QLatin1String("status"), Qt::CaseInsensitive) == 0) {
        m_statusAscending = sort.ascending;
        orderGroups();
        return;
    }
    m_childSort = sort;
    sortInsideGroups();
}

void ByStatusGroups::orderGroups()
{
    // Each status text occurs in one group only, so an unstable sort does no harm here.
    if (m_statusAscending)
        std::sort(m_groups.begin(), m_groups.end(),
            [](const Group& a, const Group& b) { return RankedSort::textLess(a.status, b.status); });
    else
        std::sort(m_groups.begin(), m_groups.end(),
            [](const Group& a, const Group& b) { return RankedSort::textLess(b.status, a.status); });
}

void ByStatusGroups::sortInsideGroups()
{
    if (!m_childSort.isSet() || m_rows.empty())
        return;
    // Ranks are worked out once over all rows, then applied to each group's range separately so
    // that no row leaves its group.
    const std::optional<RankedSort::Ranks> ranks = OccurrenceSort::ranks(m_rows, m_childSort.key, m_options);
    if (!ranks)
        return;
    for (const Group& group : m_groups)
        RankedSort::apply(m_rows, *ranks, m_childSort.ascending, group.begin, group.end);
}

KstvLinkInstance* ByStatusGroups::child(std::size_t group, std::size_t index) const
{
    // The group is tested first because childCount() indexes m_groups without a check.
    if (group >= m_groups.size() || index >= childCount(group))
        return nullptr;
    return m_rows[m_groups[group].begin + index];
}

std::size_t ByStatusGroups::totalCount() const { return m_source ? m_source->occurrenceCount() : 0; }
