#include "app/gui/WindowLinkResults.h"

#include "crawl/CrawlEngine.h"
#include "crawl/ZozoRidazavHub.h"
#include "model/KstvUrl.h"
#include "views/links/LinkResultsPane.h"

#include <QSet>

WindowLinkResults::WindowLinkResults(ZozoRidazavHub& hub, CrawlEngine& engine, LinkResultsPane& pane)
    : m_hub(hub)
    , m_engine(engine)
    , m_pane(&pane)
    , m_occurrences(hub.store())
{
    connect(&pane, &LinkResultsPane::markAsFixedRequested, this,
        [this](const QList<KstvUrl*>& records) { m_engine.rechecks().markAsFixedMenuItem(records); });
    connect(&pane, &LinkResultsPane::recheckRequested, this,
        [this](const QList<KstvUrl*>& records) { m_engine.rechecks().recheckMenuItem(records); });
}

WindowLinkResults::~WindowLinkResults()
{
    // The pane may outlive the scan's records by a moment while the window closes.
    if (m_pane)
        m_pane->clear();
}

void WindowLinkResults::clear()
{
    if (m_pane)
        m_pane->clear();
}

void WindowLinkResults::populate()
{
    if (!m_pane)
        return;
    std::vector<KstvUrl*> records;
    records.reserve(std::size_t(m_hub.getCount()));
    for (std::int64_t i = 0; i < m_hub.getCount(); ++i) {
        if (KstvUrl* record = m_hub.urlAt(i))
            records.push_back(record);
    }
    m_pane->setResults(std::move(records), internalPages(m_hub), &m_occurrences);
}

void WindowLinkResults::reload()
{
    if (m_pane)
        m_pane->scheduleReload();
}

std::vector<KstvUrl*> WindowLinkResults::internalPages(const ZozoRidazavHub& hub)
{
    std::vector<KstvUrl*> pages;
    QSet<QString> seen;
    for (std::int64_t i = 0; i < hub.getCount(); ++i) {
        KstvUrl* record = hub.urlAt(i);
        if (!record || !record->isInternal() || !record->getIsHTML() || record->getOutboundInstances().isEmpty())
            continue;
        const QString actual = record->getActualLinkUrl();
        if (seen.contains(actual))
            continue;
        seen.insert(actual);
        pages.push_back(record);
    }
    return pages;
}
