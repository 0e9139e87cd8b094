/*
 * Keeps two pointer lists: the records in discovery order, and the rows left by the filter, which
 * a sort rearranges in place. A new record list or filter goes through rebuild(), which refills
 * the rows and ends in applySort(); setting a sort key skips the refill. Occurrences are not
 * ordered at that point: children() does so on request and caches the result, which the next
 * rebuild or sort throws away.
 */
#include "views/core/ByLinkRows.h"

#include "lists/RecordSorter.h"
#include "model/KstvDataObject.h"
#include "model/KstvUrl.h"
#include "views/core/OccurrenceSort.h"

#include <array>

namespace {

bool isDateKey(const QString& key) { return KstvDataObject::isDate(key); }

}

bool ByLinkRows::isOccurrenceKey(const QString& key)
{
    static const std::array<QLatin1StringView, 10> keys { QLatin1StringView("onpageurl"), QLatin1StringView("linktext"),
        QLatin1StringView("nofollow"), QLatin1StringView("noreferrer"), QLatin1StringView("noopener"),
        QLatin1StringView("rel"), QLatin1StringView("author"), QLatin1StringView("alternate"),
        QLatin1StringView("targetAttr"), QLatin1StringView("hreflang") };
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

void ByLinkRows::setRecords(std::vector<KstvUrl*> records)
{
    m_records = std::move(records);
    rebuild();
}

void ByLinkRows::clear()
{
    m_records.clear();
    m_rows.clear();
    m_sort = {};
    m_filter = {};
    m_sortedChildren.clear();
}

void ByLinkRows::filter(const LinkFilter& filter)
{
    m_filter = filter;
    rebuild();
}

void ByLinkRows::sortBy(const SortState& sort)
{
    m_sort = sort;
    // The rows are sorted in place, so only a refill from m_records brings back discovery order.
    if (!m_sort.isSet())
        rebuild();
    else
        applySort();
}

void ByLinkRows::rebuild()
{
    m_sortedChildren.clear();
    m_rows.clear();
    m_rows.reserve(m_records.size());
    for (KstvUrl* record : m_records) {
        if (!m_filter.recordPasses(*record))
            continue;
        // The by-link view reads the stored bad flag: a record marked fixed leaves a bad-only
        // list at the next filter.
        if (m_filter.badOnly && !record->isInBadCollection())
            continue;
        m_rows.push_back(record);
    }
    m_rows.shrink_to_fit();
    applySort();
}

void ByLinkRows::applySort()
{
    m_sortedChildren.clear();
    // These keys return before any reordering, so the records stay as the previous sort or rebuild
    // left them.
    if (!m_sort.isSet() || isOccurrenceKey(m_sort.key) || isDateKey(m_sort.key))
        return;
    std::vector<KstvDataObject*> rows(m_rows.begin(), m_rows.end());
    const bool numeric = KstvDataObject::isNumber(m_sort.key);
    RecordSorter::sort(rows, m_sort.key, m_sort.ascending,
        numeric ? RecordSorter::Comparison::Natural : RecordSorter::Comparison::CaseInsensitiveText, m_options.model);
    // Each pointer was a KstvUrl* before it was widened to the base type RecordSorter takes, so
    // the cast back is valid.
    for (std::size_t i = 0; i < rows.size(); ++i)
        m_rows[i] = static_cast<KstvUrl*>(rows[i]);
}

std::span<KstvLinkInstance* const> ByLinkRows::children(const KstvUrl& record) const
{
    const OccurrenceArray& inbound = record.getInboundInstances();
    // "internal" is not an occurrence key, so applySort() has already ordered the records by it;
    // here it orders the children as well.
    const bool sortsChildren
        = m_sort.isSet() && (isOccurrenceKey(m_sort.key) || m_sort.key == QLatin1String("internal"));
    // Without a child sort, or with fewer than two occurrences, the span views the record's own
    // array and nothing is cached.
    if (!sortsChildren || inbound.size() < 2)
        return { inbound.constData(), std::size_t(inbound.size()) };
    auto cached = m_sortedChildren.find(&record);
    if (cached == m_sortedChildren.end()) {
        std::vector<KstvLinkInstance*> sorted(inbound.begin(), inbound.end());
        OccurrenceSort::sort(sorted, m_sort.key, m_sort.ascending, m_options);
        cached = m_sortedChildren.insert(&record, std::move(sorted));
    }
    // Views the cached vector, so the span must not be kept past the next rebuild or sort.
    return { cached->data(), cached->size() };
}

std::size_t ByLinkRows::listBytes() const
{
    // Capacity rather than size, since spare room takes memory too.
    std::size_t bytes = (m_records.capacity() + m_rows.capacity()) * sizeof(KstvUrl*);
    for (const std::vector<KstvLinkInstance*>& children : m_sortedChildren)
        bytes += children.capacity() * sizeof(KstvLinkInstance*);
    return bytes;
}
