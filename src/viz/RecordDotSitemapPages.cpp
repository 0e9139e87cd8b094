/*
 * Numbers a set of scan records by position: the constructor builds a pointer-to-index map, and
 * linkTargets() uses it to turn outbound links into page indexes.
 */
#include "viz/RecordDotSitemapPages.h"

#include "model/KstvLinkInstance.h"
#include "model/KstvUrl.h"

#include <utility>

RecordDotSitemapPages::RecordDotSitemapPages(QList<const KstvUrl*> pages)
    : m_pages(std::move(pages))
{
    m_indexes.reserve(m_pages.size());
    // insert() overwrites, so a record listed twice is found under its last position.
    for (int index = 0; index < int(m_pages.size()); ++index)
        m_indexes.insert(m_pages[index], index);
}

int RecordDotSitemapPages::pageCount() const { return int(m_pages.size()); }

QString RecordDotSitemapPages::url(int index) const { return m_pages[index]->getActualLinkUrl(); }

int RecordDotSitemapPages::depth(int index) const { return m_pages[index]->getDistanceFromHome(); }

QList<int> RecordDotSitemapPages::linkTargets(int index) const
{
    QList<int> targets;
    const OccurrenceArray& links = m_pages[index]->getOutboundInstances();
    targets.reserve(links.size());
    for (const KstvLinkInstance* occurrence : links) {
        // Looked up by record pointer, not by URL; two links to one page give its index twice.
        const auto found = m_indexes.constFind(occurrence->target());
        if (found != m_indexes.constEnd())
            targets.append(*found);
    }
    return targets;
}
