/*
 * Lists the pages that have a link to a passing record, and lays their passing links end to end in
 * one shared array. Each listed page holds a range of that array, so pages can be reordered
 * without moving a link. Changes to pages, filter or sort are stored first and then run through
 * rebuild(), which refills both lists and applies both sorts again. With neither a filter nor a
 * link sort the array stays empty and children() shows the page's own link list.
 */
#include "views/core/ByPageRows.h"

#include "model/KstvLinkInstance.h"
#include "model/KstvUrl.h"
#include "views/core/OccurrenceMatcher.h"
#include "views/core/OccurrenceSort.h"
#include "views/core/PointerMap.h"
#include "views/core/RankedSort.h"

#include <algorithm>
#include <array>

bool ByPageRows::isLinkKey(const QString& key)
{
    static const std::array<QLatin1StringView, 12> keys { QLatin1StringView("linkText"), QLatin1StringView("status"),
        QLatin1StringView("nofollow"), QLatin1StringView("noreferrer"), QLatin1StringView("noopener"),
        QLatin1StringView("author"), QLatin1StringView("alternate"), QLatin1StringView("rel"),
        QLatin1StringView("hreflang"), QLatin1StringView("internal"), QLatin1StringView("targetAttr"),
        QLatin1StringView("redirectCount") };
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

void ByPageRows::setPages(std::vector<KstvUrl*> pages)
{
    m_pages = std::move(pages);
    rebuild();
}

void ByPageRows::clear()
{
    m_pages.clear();
    m_listed.clear();
    m_pageSort = {};
    m_childSort = {};
    m_filter = {};
    m_children.clear();
    m_children.shrink_to_fit();
    m_ownChildren = false;
}

void ByPageRows::filter(const LinkFilter& filter)
{
    m_filter = filter;
    rebuild();
}

void ByPageRows::sortBy(const SortState& sort)
{
    // An unset sort drops both orders. "linkUrl" replaces only the page order and a link key
    // further down only the link order, so the two can be combined.
    if (sort.key == QLatin1String("linkUrl") || !sort.isSet()) {
        m_pageSort = sort;
        if (!sort.isSet())
            m_childSort = {};
        rebuild();
        return;
    }
    // A key that is neither is ignored and the sorts in force remain.
    if (!isLinkKey(sort.key))
        return;
    m_childSort = sort;
    rebuild();
}

void ByPageRows::rebuild()
{
    m_listed.clear();
    m_children.clear();
    // Copying links is needed only when some may be left out or their order changes.
    m_ownChildren = !m_filter.isEmpty() || m_childSort.isSet();
    m_listed.reserve(m_pages.size());
    OccurrenceMatcher matcher(m_filter);
    // Most links of a site lead to the same few records (its navigation), so each target's answer
    // is worked out once per pass.
    PointerMap<bool> targetListed(1 << 12);
    auto leadsToListedRecord = [this, &targetListed](const KstvLinkInstance& link) {
        const KstvUrl* target = link.target();
        if (!target)
            return false;
        // find() answers a pointer, so a remembered false is told apart from a target not yet met.
        if (const bool* known = targetListed.find(target))
            return *known;
        const bool listed = m_filter.recordPasses(*target) && (!m_filter.badOnly || target->isInBadCollection());
        targetListed.insert(target, listed);
        return listed;
    };
    for (KstvUrl* page : m_pages) {
        const OccurrenceArray& links = page->getOutboundInstances();
        // A page without links is never listed.
        if (links.isEmpty())
            continue;
        // Asks about the target records, while the matcher further down judges the links
        // themselves; a page can pass here and still end up with an empty range.
        if (!m_filter.isEmpty() && std::none_of(links.begin(), links.end(), [&](const KstvLinkInstance* link) {
                return link && leadsToListedRecord(*link);
            }))
            continue;
        if (!m_ownChildren) {
            m_listed.push_back({ page, 0, 0 });
            continue;
        }
        // Ranges are half-open: if the array holds 7 links and 3 of this page's pass, the range is
        // 7 to 10; if none pass, it is 7 to 7.
        const auto begin = std::uint32_t(m_children.size());
        for (KstvLinkInstance* link : links) {
            if (matcher.passes(*link))
                m_children.push_back(link);
        }
        m_listed.push_back({ page, begin, std::uint32_t(m_children.size()) });
    }
    m_listed.shrink_to_fit();
    m_children.shrink_to_fit();
    sortChildren();
    orderPages();
}

void ByPageRows::orderPages()
{
    if (!m_pageSort.isSet())
        return;
    std::vector<KstvUrl*> pages;
    pages.reserve(m_listed.size());
    for (const Listed& listed : m_listed)
        pages.push_back(listed.page);
    // Turns the URL comparisons into one number per listed page, so the sort below compares
    // integers only.
    const RankedSort::Ranks ranks = RankedSort::ranksByEntityText(
        pages, [](const KstvUrl& page) { return &page; }, [](const KstvUrl* page) { return page->getLinkUrl(); });
    std::vector<std::uint32_t> order(m_listed.size());
    for (std::uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    const bool ascending = m_pageSort.ascending;
    // Sorts indices, because ranks belong to the positions before sorting: ranks 2, 0, 1 give the
    // order 1, 2, 0 ascending and 0, 2, 1 descending. Descending compares the other way round
    // instead of reversing the result, so pages of equal rank keep their order in both directions.
    std::stable_sort(order.begin(), order.end(), [&ranks, ascending](std::uint32_t a, std::uint32_t b) {
        return ascending ? ranks[a] < ranks[b] : ranks[a] > ranks[b];
    });
    std::vector<Listed> sorted;
    sorted.reserve(m_listed.size());
    for (std::uint32_t i : order)
        sorted.push_back(m_listed[i]);
    m_listed = std::move(sorted);
}

void ByPageRows::sortChildren()
{
    if (!m_childSort.isSet() || m_children.empty())
        return;
    // One ranking covers the links of all pages; without one for this key the links keep the order
    // of their page.
    const std::optional<RankedSort::Ranks> ranks = OccurrenceSort::ranks(m_children, m_childSort.key, m_options);
    if (!ranks)
        return;
    // The ranges do not overlap, so sorting one leaves the positions, and thus the ranks, of the
    // others valid.
    for (const Listed& listed : m_listed)
        RankedSort::apply(m_children, *ranks, m_childSort.ascending, listed.begin, listed.end);
}

std::span<KstvLinkInstance* const> ByPageRows::children(std::size_t row) const
{
    if (row >= m_listed.size())
        return {};
    const Listed& listed = m_listed[row];
    // Either span is a view: this one of the page's array, the other of m_children, which the next
    // rebuild() refills.
    if (!m_ownChildren) {
        const OccurrenceArray& links = listed.page->getOutboundInstances();
        return { links.constData(), std::size_t(links.size()) };
    }
    return { m_children.data() + listed.begin, std::size_t(listed.end - listed.begin) };
}
