/*
 * Sorts a scan's pages into the sitemap list and the two excluded lists, and hands the sitemap
 * list out page by page to a writer. The getters and next() go through build(), which does its
 * work when no lists are held; setters that affect membership or order drop the lists and restart
 * the walk. Priorities and change frequencies are worked out from the rules when asked for, so new
 * rules need no rebuild of membership.
 */
#include "sitemap/SitemapCollection.h"

#include "model/KstvLinkInstance.h"
#include "model/KstvUrl.h"
#include "model/ModelSettings.h"

#include <QVariant>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

// Success and redirect statuses; failures, unchecked pages and the fixed texts (which begin with a
// letter) have no place in a sitemap, nor among the pages it leaves out for a reason of its own.
bool hasSitemapStatus(const KstvUrl& page, const ModelSettings& display)
{
    // The first character decides: "200" and "301" pass, "404" does not. The empty test must come
    // first because front() needs a character.
    const QString status = page.getStatus(display);
    return !status.isEmpty() && (status.front() == u'2' || status.front() == u'3');
}

bool isPdfFile(const KstvUrl& page) { return !page.getIsHTML() && page.getIsPDF(); }

void fillMedia(QList<SitemapPage::Media>& media, const QList<KstvLinkInstance*>& occurrences)
{
    // The writer passes the same page object in repeatedly; emptying the list this way keeps its
    // storage for the next page.
    media.resize(0);
    for (const KstvLinkInstance* occurrence : occurrences) {
        if (const KstvUrl* target = occurrence ? occurrence->target() : nullptr)
            media.append({ target->getActualLinkUrl(), occurrence->linkText() });
    }
}

} // namespace

QString SitemapCollection::depthDefaultPriority(int distanceFromHome)
{
    switch (distanceFromHome) {
    case 0:
        return QStringLiteral("1.0");
    case 1:
        return QStringLiteral("0.5");
    case 2:
        return QStringLiteral("0.3");
    // Distances of 3 and more end here, and so would a negative one.
    default:
        return QStringLiteral("0.2");
    }
}

void SitemapCollection::setCollection(QList<KstvUrl*> pages)
{
    // The list is taken as it is and must hold no null pointers: build() dereferences its entries
    // without a test, whereas add() filters them.
    m_collection = std::move(pages);
    clearSitemapCollection();
}

void SitemapCollection::add(KstvUrl* page)
{
    if (!page)
        return;
    m_collection.append(page);
    clearSitemapCollection();
}

void SitemapCollection::clear()
{
    m_collection.clear();
    clearSitemapCollection();
}

void SitemapCollection::setOptions(const Options& options)
{
    // Setting equal options keeps the lists and the position of a walk in progress.
    if (options == m_options)
        return;
    m_options = options;
    clearSitemapCollection();
}

void SitemapCollection::setModelSettings(const ModelSettings& display)
{
    if (display == m_display)
        return;
    m_display = display;
    clearSitemapCollection();
}

void SitemapCollection::setSortOrder(const SortOrder& order)
{
    if (order == m_sortOrder)
        return;
    m_sortOrder = order;
    clearSitemapCollection();
}

// References returned earlier by the three list getters dangle after this, so callers must not
// hold them across a setter call. The walk position goes back to 0 because it is an index into the
// dropped list.
void SitemapCollection::clearSitemapCollection()
{
    m_lists.reset();
    m_next = 0;
}

const QList<KstvUrl*>& SitemapCollection::getSitemapCollection()
{
    build();
    return m_lists->sitemap;
}

const QList<KstvUrl*>& SitemapCollection::getExcludedFromSitemapBecauseCanonical()
{
    build();
    return m_lists->canonicalElsewhere;
}

const QList<KstvUrl*>& SitemapCollection::getExcludedFromSitemapBecauseNoIndex()
{
    build();
    return m_lists->noindex;
}

QList<KstvUrl*> SitemapCollection::getSitemapCollectionIncludingCanonicals() const
{
    QList<KstvUrl*> pages;
    for (KstvUrl* page : m_collection) {
        if (!page->getHeadContainsNoIndex())
            pages.append(page);
    }
    return pages;
}

void SitemapCollection::build()
{
    if (m_lists)
        return;
    Lists lists;
    for (KstvUrl* page : m_collection) {
        // The status is asked first so that a page that failed, for example on a recheck, stands
        // in no list at all rather than among the pages left out on purpose.
        if (!hasSitemapStatus(*page, m_display))
            continue;
        if (!m_options.includePdfs && isPdfFile(*page))
            continue;
        // Both reasons are worked out before a list is chosen, so a page with both stands in both
        // excluded lists. With an option off its flag stays false and that reason no longer keeps
        // the page out.
        const bool canonicalElsewhere = m_options.observeCanonicalElsewhere && !page->canonicalMatchesUrl();
        const bool noindex = m_options.observeRobotsNoindex && page->getHeadContainsNoIndex();
        if (canonicalElsewhere)
            lists.canonicalElsewhere.append(page);
        if (noindex)
            lists.noindex.append(page);
        if (!canonicalElsewhere && !noindex)
            lists.sitemap.append(page);
    }
    sort(lists.sitemap);
    m_lists = std::move(lists);
}

void SitemapCollection::sort(QList<KstvUrl*>& pages) const
{
    if (m_sortOrder.key.isEmpty() || pages.size() < 2)
        return;
    // Each key is read once: a column value can cost a URL parse, and a sort asks for it
    // O(log n) times per page.
    std::vector<QVariant> keys;
    keys.reserve(size_t(pages.size()));
    for (const KstvUrl* page : pages)
        keys.push_back(page->getSortValueByName(m_sortOrder.key, m_display));
    std::vector<qsizetype> order(size_t(pages.size()));
    std::iota(order.begin(), order.end(), 0);
    const bool ascending = m_sortOrder.direction == Qt::AscendingOrder;
    // Descending order tests for Greater instead of reversing the result, so equal keys keep
    // collection order either way: keys 5, 3, 5 descending give positions 0, 2, 1. Values that
    // cannot be compared count as equal.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype left, qsizetype right) {
        const QPartialOrdering relation = QVariant::compare(keys[size_t(left)], keys[size_t(right)]);
        return ascending ? relation == QPartialOrdering::Less : relation == QPartialOrdering::Greater;
    });
    QList<KstvUrl*> sorted;
    sorted.reserve(pages.size());
    for (const qsizetype index : order)
        sorted.append(pages[index]);
    pages = std::move(sorted);
}

QString SitemapCollection::priorityOf(const KstvUrl& page) const
{
    const QString priority = m_rules.priorityFor(page.getActualLinkUrl());
    // A rule that applies but carries no priority text also falls back to the depth default.
    return priority.isEmpty() ? depthDefaultPriority(page.getDistanceFromHome()) : priority;
}

QString SitemapCollection::changeFrequencyOf(const KstvUrl& page) const
{
    const QString update = m_rules.updateFor(page.getActualLinkUrl());
    return update.isEmpty() ? page.getChangeFrequency() : update;
}

void SitemapCollection::updateChangeFrequencies(const QString& defaultFrequency)
{
    for (KstvUrl* page : m_collection) {
        const std::optional<QVariantMap> rule = m_rules.ruleThatApplies(page->getActualLinkUrl());
        // Writes into the scan's own records. An applying rule without an "update" text stores an
        // empty frequency, not defaultFrequency.
        page->setChangeFrequency(rule ? rule->value(QStringLiteral("update")).toString() : defaultFrequency);
    }
}

bool SitemapCollection::next(SitemapPage& page)
{
    // The list is asked for on each call, so a change that drops it in mid-walk makes the walk
    // begin again at the first page of the new list.
    const QList<KstvUrl*>& pages = getSitemapCollection();
    if (m_next >= pages.size())
        return false;
    const KstvUrl& record = *pages[m_next++];
    // All fields are overwritten, as the object still holds the previous page's values.
    page.url = record.getActualLinkUrl();
    page.lastModified = record.getTargetLastModified();
    page.changeFrequency = changeFrequencyOf(record);
    page.priority = priorityOf(record);
    fillMedia(page.images, record.getLinkedImagesArray());
    fillMedia(page.videos, record.getLinkedVideoArray());
    return true;
}
