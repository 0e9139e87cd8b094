#include "app/gui/WindowLinkResults.h"

#include "crawl/CrawlEngine.h"
#include "crawl/ZozoRidazavHub.h"
#include "model/KstvUrl.h"
#include "seo/SeoEngineService.h"
#include "views/links/LinkResultsPane.h"

WindowLinkResults::WindowLinkResults(ZozoRidazavHub& hub, CrawlEngine& engine, LinkResultsPane& pane)
    : m_hub(hub)
    , m_engine(engine)
    , m_pane(&pane)
    // Each scan has a store of its own: the current one is asked at every read.
    , m_occurrences([&hub]() -> KstvScanStore& { return hub.store(); })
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
    // The by-page view shows the SEO engine's pages: one per final URL, in the order accepted.
    const QList<KstvUrl*> seoPages = m_hub.seoEngine().getCollection();
    m_pane->setResults(std::move(records), std::vector<KstvUrl*>(seoPages.begin(), seoPages.end()), &m_occurrences);
}

void WindowLinkResults::reload()
{
    if (m_pane)
        m_pane->scheduleReload();
}

#include "moc_WindowLinkResults.cpp"
