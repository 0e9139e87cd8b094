#include "crawl/HubPageProcessing.h"

#include "crawl/CrawlSite.h"
#include "crawl/PageParsePool.h"
#include "crawl/ScanObserver.h"
#include "crawl/ZozoRidazavHub.h"
#include "model/KstvUrl.h"
#include "platform/Localiser.h"
#include "platform/TextCheckGate.h"
#include "platform/Url.h"

HubPageProcessing::HubPageProcessing(ZozoRidazavHub& hub, std::function<void(KstvUrl*)> retry,
    std::function<bool()> liveView, std::function<void()> reload)
    : m_hub(hub)
    , m_retry(std::move(retry))
    , m_liveView(std::move(liveView))
    , m_reload(std::move(reload))
    , m_processor(*this)
    , m_parseContext(std::make_unique<QObject>())
    , m_textChecks(std::make_shared<TextCheckGate>())
{
}

HubPageProcessing::~HubPageProcessing()
{
    // The pool waits for the pages being parsed when it goes: their grammar checks end first.
    m_textChecks->close();
}

int HubPageProcessing::parseWorkers() const { return m_pool ? m_pool->workerCount() : m_parseWorkers; }

PageParsePool& HubPageProcessing::pool()
{
    if (!m_pool)
        m_pool = std::make_unique<PageParsePool>(m_parseWorkers);
    return *m_pool;
}

void HubPageProcessing::extractLinks(KstvUrl* page)
{
    if (!page)
        return;
    const std::uint64_t sequence = m_nextSequence++;
    Waiting& waiting = m_waiting[sequence];
    waiting.page = page;
    // A recheck reads a page again without filing links: it is treated without the pool.
    std::optional<PageParseJob> job
        = m_hub.isRecheckingChosen() ? std::nullopt : PageProcessor::parseJobFor(*page, *this);
    if (!job) {
        waiting.ready = true;
        fileReadyPages(false);
        return;
    }
    job->settings = m_hub.settingsSnapshot();
    job->linkRules = linkRules(job->settings, job->encoding);
    job->textChecks = m_textChecks;
    pool().submit(std::move(*job), m_parseContext.get(), [this, sequence](ParsedPage parsed) {
        const auto found = m_waiting.find(sequence);
        if (found == m_waiting.end())
            return;
        found->second.parsed = std::move(parsed);
        found->second.ready = true;
        fileReadyPages(true);
    });
}

std::shared_ptr<const LinkPreparer::Rules> HubPageProcessing::linkRules(
    const std::shared_ptr<const ScanSettings>& settings, TextEncoding encoding)
{
    // Made once per scan: the rules a link is prepared by are fixed when the scan starts.
    if (!m_linkRules || m_linkRulesSettings != settings || !m_linkRules->takenFrom(m_hub.scope(), encoding)) {
        m_linkRules = LinkPreparer::rulesFor(m_hub.scope(), *settings, encoding);
        m_linkRulesSettings = settings;
    }
    return m_linkRules;
}

void HubPageProcessing::fileReadyPages(bool fromWorker)
{
    bool filed = false;
    std::vector<ParsedPage> done;
    while (!m_waiting.empty() && m_waiting.begin()->second.ready) {
        auto node = m_waiting.extract(m_waiting.begin());
        m_processor.extractLinks(*node.mapped().page, std::move(node.mapped().parsed));
        if (m_pool)
            done.push_back(std::move(node.mapped().parsed));
        filed = true;
    }
    if (m_pool)
        m_pool->discard(std::move(done));
    // The requests that brought these pages have ended and given their slots back already: the
    // links just filed are sent, or the end of the scan is asked about, from here.
    const ScanRunState state = m_hub.runState();
    if (filed && fromWorker && (state == ScanRunState::Running || state == ScanRunState::Rechecking))
        m_hub.hooks().getNextUrlToCrawl(nullptr);
}

void HubPageProcessing::dropPendingPages()
{
    m_waiting.clear();
    m_parseContext = std::make_unique<QObject>();
    // Nobody reads the grammar counts of the dropped pages.
    m_textChecks->close();
    m_textChecks = std::make_shared<TextCheckGate>();
    if (m_textChecksHeld)
        m_textChecks->hold();
}

int HubPageProcessing::heldTextChecks() const { return m_textChecks->waitingChecks(); }

void HubPageProcessing::runStateChanged(ScanRunState state)
{
    m_textChecksHeld = state == ScanRunState::Paused;
    if (m_textChecksHeld)
        m_textChecks->hold();
    else
        m_textChecks->open();
}

ScanState& HubPageProcessing::scanState() { return m_hub.state(); }

bool HubPageProcessing::isRecheckingChosen() const { return m_hub.isRecheckingChosen(); }
ScopeRules& HubPageProcessing::scope() { return m_hub.scope(); }
const ScanSettings& HubPageProcessing::settings() const { return m_hub.settings(); }
const CrawlQueries& HubPageProcessing::queries() const { return m_hub.queries(); }
SeoEngineService& HubPageProcessing::seoEngine() { return m_hub.seoEngine(); }

std::optional<QVariantMap> HubPageProcessing::sitemapRuleThatApplies(const QString& url) const
{
    return m_hub.site().sitemapRuleThatApplies(url);
}

std::int64_t HubPageProcessing::collectionSize() const { return m_hub.getCount(); }
KstvUrl* HubPageProcessing::firstRecord() const { return m_hub.urlAt(0); }
CrawlLookup::Options HubPageProcessing::lookupOptions() const { return m_hub.lookupOptions(); }

ScanLinkStore& HubPageProcessing::links() { return m_hub.links(); }
bool HubPageProcessing::weHaveThisTitleAlready(const KstvUrl& page) const { return m_hub.weHaveThisTitleAlready(page); }
void HubPageProcessing::addToLookupWithKey(KstvUrl* record, const QString& key)
{
    m_hub.addToLookupWithKey(record, key);
}

void HubPageProcessing::add(KstvUrl* record)
{
    const std::int64_t before = m_hub.getCount();
    m_hub.add(record);
    if (!record || m_hub.getCount() == before || !record->status().isEmpty())
        return;
    // Only web URLs (and the files of a local scan) are ever requested: an ftp or file link on a
    // web page is listed, but the crawl does not open it.
    const std::optional<Url> url = Url::parse(record->getActualLinkUrl());
    if (url && !m_hub.scope().schemeMayBeRequested(*url)) {
        record->setStatus(UrlStatus::of(UrlStatus::Kind::NotChecked));
        m_hub.incNumberDone(record);
    }
}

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
