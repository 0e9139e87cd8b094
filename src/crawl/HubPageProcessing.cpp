#include "crawl/HubPageProcessing.h"

#include "crawl/CrawlSite.h"
#include "crawl/ScanObserver.h"
#include "crawl/ZozoRidazavHub.h"
#include "model/KstvUrl.h"

HubPageProcessing::HubPageProcessing(
    ZozoRidazavHub& hub, std::function<void(KstvUrl*)> retry, std::function<bool()> liveView, std::function<void()> reload)
    : m_hub(hub)
    , m_retry(std::move(retry))
    , m_liveView(std::move(liveView))
    , m_reload(std::move(reload))
    , m_processor(*this)
{
}

void HubPageProcessing::extractLinks(KstvUrl* page)
{
    if (page)
        m_processor.extractLinks(*page);
}

ScanState& HubPageProcessing::scanState() { return m_hub.state(); }
ScopeRules& HubPageProcessing::scope() { return m_hub.scope(); }
const KstvSettingsForm& HubPageProcessing::form() const { return m_hub.site().form(); }
const Defaults& HubPageProcessing::defaults() const { return m_hub.defaults(); }
const CrawlQueries& HubPageProcessing::queries() const { return m_hub.queries(); }
SeoEngineService& HubPageProcessing::seoEngine() { return m_hub.seoEngine(); }

std::optional<QVariantMap> HubPageProcessing::sitemapRuleThatApplies(const QString& url) const
{
    return m_hub.site().sitemapRuleThatApplies(url);
}

std::int64_t HubPageProcessing::collectionSize() const { return m_hub.getCount(); }
KstvUrl* HubPageProcessing::firstRecord() const { return m_hub.urlAt(0); }
CrawlLookup::Options HubPageProcessing::lookupOptions() const { return m_hub.lookupOptions(); }

KstvUrl* HubPageProcessing::weHaveThisOneAlready(
    const QString& url, const KstvUrl* ignore, bool internal, const CrawlLookup::Options& options) const
{
    return m_hub.lookup().weHaveThisOneAlready(url, ignore, internal, options);
}

bool HubPageProcessing::weHaveThisTitleAlready(const KstvUrl& page) const { return m_hub.weHaveThisTitleAlready(page); }
void HubPageProcessing::addToLookupWithKey(KstvUrl* record, const QString& key) { m_hub.addToLookupWithKey(record, key); }
KstvUrl* HubPageProcessing::createUrl() { return m_hub.createUrl(); }

void HubPageProcessing::addInstanceWithParent(KstvUrl* parent, KstvUrl* target, const QString& linkText, const QString& rel,
    const QString& targetAttr, const QString& hreflang)
{
    m_hub.addInstanceWithParent(parent, target, linkText, rel, targetAttr, hreflang);
}

void HubPageProcessing::add(KstvUrl* record) { m_hub.add(record); }
void HubPageProcessing::incNumberDone(KstvUrl* record) { m_hub.incNumberDone(record); }

bool HubPageProcessing::isLinkHttpOnHttpsSite(const QString& link, const QString& page)
{
    return m_hub.isLinkHttpOnHttpsSite(link, page);
}

void HubPageProcessing::requeueAfterMetaRefresh(KstvUrl* page)
{
    ProgressCounters& progress = m_hub.progress();
    if (progress.numberDone() > 0)
        progress.setNumberDone(progress.numberDone() - 1);
    if (page->isInBadCollection()) {
        page->setIsInBadCollection(false);
        progress.setBadCollectionCount(std::max(0, progress.badCollectionCount() - 1));
    }
    // The scheduler's retry gives a slot back; the finish call the fetch has queued gives this
    // request's slot back, so the retry's is taken here first.
    ++m_hub.state().numberOfThreadsDetached;
    if (m_retry)
        m_retry(page);
}

void HubPageProcessing::setDiagnosticTitle(const QString& title) { m_hub.diagnostic().setTitle(title); }
void HubPageProcessing::checkDiscSpace() { m_hub.checkDiscSpace(); }
bool HubPageProcessing::isLiveview() const { return m_liveView && m_liveView(); }

void HubPageProcessing::reloadLiveView()
{
    if (m_reload)
        m_reload();
    else
        m_hub.observer().reloadFrontView();
}
