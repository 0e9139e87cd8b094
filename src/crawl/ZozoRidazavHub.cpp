#include "crawl/ZozoRidazavHub.h"

#include "crawl/CrawlHooks.h"
#include "crawl/CrawlSite.h"
#include "crawl/FinishActionStep.h"
#include "crawl/HeadlessScanUi.h"
#include "crawl/HubSeoEngineHost.h"
#include "crawl/NullScanServices.h"
#include "crawl/RobotsTxtReader.h"
#include "crawl/ScanFinisher.h"
#include "crawl/ScanObserver.h"
#include "crawl/ScanStarter.h"
#include "model/KstvLinkInstance.h"
#include "model/KstvUrl.h"
#include "model/UrlStrings.h"
#include "platform/AppPaths.h"
#include "platform/Defaults.h"
#include "platform/Localiser.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "seo/KstvSEOManager.h"
#include "seo/SeoRecordLookups.h"
#include "sites/ScanSettingsReader.h"

#include <chrono>

namespace {

// The crawl asks after every page, thousands of times a second, and each reading is two system
// calls; free space does not move enough between pages to matter, so one reading serves a
// quarter of a second.
std::function<qint64()> throttledFreeSpace()
{
    struct Reading {
        std::chrono::steady_clock::time_point takenAt;
        qint64 bytes = 0;
        bool taken = false;
    };
    return [reading = Reading {}]() mutable {
        constexpr std::chrono::milliseconds reuseFor(250);
        const auto now = std::chrono::steady_clock::now();
        if (!reading.taken || now - reading.takenAt >= reuseFor) {
            reading.bytes = AppPaths::freeSpace(QStringLiteral("/"));
            reading.takenAt = now;
            reading.taken = true;
        }
        return reading.bytes;
    };
}

} // namespace

ZozoRidazavHub::ZozoRidazavHub(const Services& services)
    : m_site(services.site)
    , m_defaults(services.defaults ? services.defaults : &Defaults::shared())
    , m_null(std::make_unique<NullScanServices>())
    , m_ownUi(std::make_unique<HeadlessScanUi>())
    , m_ownObserver(std::make_unique<ScanObserver>())
    , m_ownHooks(std::make_unique<CrawlHooks>())
    , m_seoHost(std::make_unique<HubSeoEngineHost>(*this))
    , m_ownSeoEngine(services.seoEngine ? nullptr : std::make_unique<KstvSEOManager>(*m_defaults, m_seoHost.get()))
    , m_ui(services.ui ? services.ui : m_ownUi.get())
    , m_observer(services.observer ? services.observer : m_ownObserver.get())
    , m_seoEngine(services.seoEngine ? services.seoEngine : m_ownSeoEngine.get())
    , m_seoView(services.seoView ? services.seoView : m_null.get())
    , m_spelling(services.spelling ? services.spelling : m_null.get())
    , m_sitemap(services.sitemap ? services.sitemap : m_null.get())
    , m_orphans(services.orphans ? services.orphans : m_null.get())
    , m_hooks(services.hooks ? services.hooks : m_ownHooks.get())
    , m_freeDiscSpace(services.freeDiscSpace ? services.freeDiscSpace : throttledFreeSpace())
    , m_fetch(services.fetch ? services.fetch : [](const FetchRequest& request) { return fetchSync(request); })
    , m_context(std::make_unique<QObject>())
    , m_session(std::make_unique<ScanSession>(nullptr, *m_observer))
    , m_publisher(std::make_unique<ScanResultsPublisher>(
          ScanResultsPublisher::Views { m_observer, m_seoEngine, m_seoView, m_spelling, m_sitemap },
          [this]() -> ScanSession& { return *m_session; }, m_context.get()))
    , m_starter(std::make_unique<ScanStarter>(*this))
{
    Q_ASSERT_X(m_site, "ZozoRidazavHub", "a crawl needs a site");
    m_recordLookups = std::make_unique<SeoRecordLookups>(*m_seoEngine,
        [this](const QString& url) { return lookup().getNnumberOfRedirectsTo(url, queries().wordpressUrls()); });
    ScanSettingsReader::addWindowControls(m_site->form());
    // Questions asked before the first scan (a recheck of loaded results) get the site as it is.
    takeSettings(m_site->currentSettings(*m_defaults));
}

void ZozoRidazavHub::takeSettings(ScanSettings settings)
{
    m_session->setSettings(std::make_shared<const ScanSettings>(std::move(settings)));
    // The request rate is the scanned site's, whichever site the window shows later.
    m_site->followLiveSettingsOf(m_site->siteId(), this->settings().live);
}

LiveScanSettings ZozoRidazavHub::liveSettings() const { return m_site->liveSettings(); }

void ZozoRidazavHub::readSettings()
{
    // A paused scan continues with the settings it started with.
    if (m_runState != ScanRunState::Idle && m_runState != ScanRunState::Finished && m_runState != ScanRunState::Failed)
        return;
    takeSettings(m_site->currentSettings(*m_defaults));
}

ZozoRidazavHub::~ZozoRidazavHub()
{
    // Drop queued calls before the roles they reach go away.
    m_context.reset();
    m_starter->cancel();
    m_hooks->cancelAllRequests();
    m_session->list().clear();
}

SeoEngineHost& ZozoRidazavHub::seoEngineHost() { return *m_seoHost; }

void ZozoRidazavHub::setHooks(CrawlHooks* hooks) { m_hooks = hooks ? hooks : m_ownHooks.get(); }

void ZozoRidazavHub::setObserver(ScanObserver* observer)
{
    m_observer = observer ? observer : m_ownObserver.get();
    m_session->progress().setObserver(*m_observer);
    m_publisher->setObserver(*m_observer);
}

void ZozoRidazavHub::setUi(ScanUi* ui) { m_ui = ui ? ui : m_ownUi.get(); }

// Run state ------------------------------------------------------------------------------------

GoAction ZozoRidazavHub::goAction() const
{
    return goButtonAction(m_runState, m_orphans->isRunning(), m_orphans->isPaused());
}

void ZozoRidazavHub::setRunState(ScanRunState state)
{
    if (!scanRunStateMayMove(m_runState, state)) {
        const QString refused
            = QStringLiteral("scan state %1 -> %2 refused").arg(scanRunStateName(m_runState), scanRunStateName(state));
        Log::line(0, refused);
        Q_ASSERT_X(false, "ZozoRidazavHub::setRunState", qPrintable(refused));
        return;
    }
    if (state != m_runState)
        Log::line(2, QStringLiteral("scan state %1 -> %2").arg(scanRunStateName(m_runState), scanRunStateName(state)));
    m_runState = state;
    m_hooks->runStateChanged(state);
    m_observer->runStateChanged(state, goAction());
}

void ZozoRidazavHub::go(FinishAction action)
{
    switch (m_runState) {
    case ScanRunState::Starting:
    case ScanRunState::Running:
    case ScanRunState::Rechecking:
        stop();
        return;
    case ScanRunState::Paused:
        continueCrawl();
        return;
    case ScanRunState::Finished:
    case ScanRunState::RecheckingChosen:
        if (m_orphans->isRunning()) {
            m_orphans->stop();
            m_observer->runStateChanged(m_runState, goAction());
            m_observer->crawlHasPaused();
            return;
        }
        if (m_orphans->isPaused()) {
            m_orphans->cont();
            m_observer->runStateChanged(m_runState, goAction());
            m_observer->crawlHasContinued();
            return;
        }
        break;
    case ScanRunState::Idle:
    case ScanRunState::Failed:
        break;
    }
    startScan(action);
}

void ZozoRidazavHub::startScan(FinishAction action)
{
    resetScan(action);
    m_starter->start(*m_session);
}

void ZozoRidazavHub::stop()
{
    if (m_runState == ScanRunState::Starting) {
        // Nothing was requested yet: the start is simply abandoned.
        m_starter->cancel();
        setRunState(ScanRunState::Idle);
        m_observer->crawlDidntGetOffGround();
        return;
    }
    if (!scanIsSending(m_runState)) {
        Log::line(1, QStringLiteral("nothing to pause: the scan is %1").arg(scanRunStateName(m_runState)));
        return;
    }
    pauseAndDropRequests();
    m_publisher->reloadData();
    m_observer->crawlHasPaused();
}

void ZozoRidazavHub::pauseAndDropRequests()
{
    // A low-disc question not asked yet is dropped with the rest; continuing may ask it again.
    state().requestsHeld = false;
    setRunState(ScanRunState::Paused);
    // Answers arriving after the pause must not change records the continue will request again.
    m_hooks->cancelAllRequests();
    state().numberOfThreadsDetached = 0;
    state().nextUrlToCrawl = 0;
}

void ZozoRidazavHub::failStart(const QString& error)
{
    Log::line(0, QStringLiteral("the scan could not start: %1").arg(error));
    m_startError = error;
    m_observer->crawlDidntGetOffGround();
    setRunState(ScanRunState::Failed);
}

void ZozoRidazavHub::continueCrawl()
{
    if (m_runState != ScanRunState::Paused)
        return;
    Log::line(0, QStringLiteral("continuing crawl"));
    setRunState(ScanRunState::Running);
    m_hooks->getNextUrlToCrawl(nullptr);
    m_observer->crawlHasContinued();
}

void ZozoRidazavHub::fullStop()
{
    m_starter->cancel();
    // Every request, queued call and parse of the scan is dropped below, so no answer can arrive
    // afterwards: the state only has to say where the scan was left.
    if (m_runState == ScanRunState::Starting)
        setRunState(ScanRunState::Idle);
    else if (scanIsSending(m_runState))
        setRunState(ScanRunState::Paused);
    else if (m_runState == ScanRunState::RecheckingChosen)
        setRunState(ScanRunState::Finished);
    state().requestsHeld = false;
    m_hooks->cancelAllRequests();
    state().numberOfThreadsDetached = 0;
    state().nextUrlToCrawl = 0;
    m_orphans->stop();
}

void ZozoRidazavHub::emergencyMemoryStop()
{
    // Only a scan on its way can be stopped; one already stopped or over is left as it is.
    if (m_runState != ScanRunState::Starting && !scanIsSending(m_runState))
        return;
    if (isUnattended())
        Log::line(0, QStringLiteral("Failed to allocate memory"));
    else
        m_ui->showMemoryAlert();
    // As a pause: the slots of the requests dropped are given back, or Continue would find them
    // all still taken and send nothing.
    stop();
}

void ZozoRidazavHub::viewPartialResults()
{
    Log::line(1, QStringLiteral("request to view partial results"));
    if (m_runState != ScanRunState::Paused) {
        m_ui->beep();
        return;
    }
    const std::int32_t bad = countBadCollection();
    m_site->setStatusAndDateStampForCurrentSite(ScanFinisher::statusStamp(progress().numberDone(), getCount(), bad));
    if (settings().animateDockIcon)
        m_observer->setDockProgress(10, false, 1.0);
    // A paused scan becomes a finished one, without the autosave, archive or help offer of a
    // scan that ran to its end.
    setRunState(ScanRunState::Finished);
    m_publisher->populateDataSources();
    m_publisher->reloadAllData();
    FinishActionStep::take(state().actionWhenFinished, *m_observer);
    m_publisher->updateV7CountFields();
    m_observer->setLinksPieChart(ScanFinisher::pieChartShares(bad, progress().dubiousCollectionCount(), getCount()));
}

// Collection and lookups -----------------------------------------------------------------------

void ZozoRidazavHub::resetScan(FinishAction action)
{
    m_starter->cancel();
    m_hooks->cancelAllRequests();
    m_startError.clear();
    state().requestsHeld = false;
    m_observer->setLimitCrawl(QString());
    Log::line(3, QStringLiteral("Go - startingUrl is %1").arg(m_site->startingUrl()));
    state().numberOfThreadsDetached = 0;

    m_observer->clearResultViews();
    m_seoView->clear();
    m_seoEngine->clear();
    m_spelling->clear();
    m_orphans->clear();

    // Nothing may still reach the old scan's records when they go.
    m_hooks->dropPendingPages();
    // Request numbers run on through the window's scans.
    const int nextThreadNumber = state().nextThreadNumber;
    m_session = std::make_unique<ScanSession>(nullptr, *m_observer);
    state().nextThreadNumber = nextThreadNumber;
    state().actionWhenFinished = action;
    // The scan's one reading of its settings; nothing of it goes back into the shared defaults.
    takeSettings(m_site->settingsForNewScan(*m_defaults));
    m_observer->clearInfo();
    m_observer->setScanningPieChart({});
    m_observer->setLinksPieChart({});

    clear();
    progress().reset();
    tellSecrets();
}

void ZozoRidazavHub::tellSecrets()
{
    QStringList secrets;
    const QString password = settings().password;
    if (!password.isEmpty())
        secrets.append(password);
    diagnostic().setSecrets(secrets);
}

void ZozoRidazavHub::clear()
{
    m_hooks->cancelAllRequests();
    // Parses of pages of these records are dropped, never filed into the next scan.
    m_hooks->dropPendingPages();
    links().clear();
    state().insecureList.clear();
    state().dataBelongsToID.clear();
    state().numberOfThreadsDetached = 0;
    state().nextUrlToCrawl = 0;
    state().requestsHeld = false;
    if (m_runState != ScanRunState::Starting)
        setRunState(ScanRunState::Idle);
}

KstvUrl* ZozoRidazavHub::getKstvUrlWithUrl(const QString& url) const
{
    KstvUrl* found = nullptr;
    list().forEachInCollection([&](KstvDataObject* object) {
        if (!found && static_cast<KstvUrl*>(object)->getActualLinkUrl() == url)
            found = static_cast<KstvUrl*>(object);
    });
    return found;
}

CrawlLookup::Options ZozoRidazavHub::lookupOptions() const { return links().lookupOptions(settings()); }

KstvUrl* ZozoRidazavHub::weHaveThisOneAlready(const QString& url, const KstvUrl* ignore, bool internal) const
{
    return links().find(url, ignore, internal, lookupOptions());
}

bool ZozoRidazavHub::weHaveThisTitleAlready(const KstvUrl& record) const
{
    if (!settings().uniqueTitle)
        return false;
    const QString title = record.getLinkPageTitle();
    return !title.isEmpty() && links().lookup().lcurlForUrl(title);
}

void ZozoRidazavHub::addToRedirLookup(const QString& url) { links().lookup().addToRedirLookup(url); }

KstvLinkInstance* ZozoRidazavHub::addInstanceWithParent(KstvUrl* parent, KstvUrl* target, const QString& linkText,
    const QString& rel, const QString& targetAttr, const QString& hreflang)
{
    return links().records().addInstance(parent, target, linkText, rel, targetAttr, hreflang);
}

std::int32_t ZozoRidazavHub::countBadCollection()
{
    std::int32_t count = 0;
    list().forEachInCollection([&](KstvDataObject* object) {
        if (static_cast<KstvUrl*>(object)->isInBadCollection())
            ++count;
    });
    progress().setBadCollectionCount(count);
    return count;
}

std::int32_t ZozoRidazavHub::countVisible(bool wholeCollection) const
{
    std::int32_t count = 0;
    list().forEachInCollection([&](KstvDataObject* object) {
        const auto* record = static_cast<KstvUrl*>(object);
        if (record->getVisible() && (wholeCollection || record->isInBadCollection()))
            ++count;
    });
    return count;
}

KstvUrl* ZozoRidazavHub::getfirstBadItem() const
{
    KstvUrl* found = nullptr;
    list().forEachInCollection([&](KstvDataObject* object) {
        if (!found && static_cast<KstvUrl*>(object)->isInBadCollection())
            found = static_cast<KstvUrl*>(object);
    });
    return found;
}

// Queries ----------------------------------------------------------------------------------------

QSet<QString> ZozoRidazavHub::getFileExtensionSet() const
{
    QSet<QString> extensions;
    extensions.reserve(10);
    list().forEachInCollection([&](KstvDataObject* object) {
        const QString actual = static_cast<KstvUrl*>(object)->getActualLinkUrl();
        const std::optional<Url> url = Url::parse(actual);
        const QString path = url ? url->path() : actual;
        const qsizetype dot = path.lastIndexOf(u'.');
        if (dot > path.lastIndexOf(u'/') && dot + 1 < path.size())
            extensions.insert(path.mid(dot + 1));
    });
    if (Log::enabled(2))
        Log::line(
            2, QStringLiteral("at this point, extension set is %1").arg(QStringList(extensions.values()).join(u',')));
    for (const char* extension : { "html", "htm", "php", "asp" })
        extensions.insert(QLatin1String(extension));
    if (settings().checkForOrphanedImages) {
        for (const char* extension : { "jpg", "jpeg", "png", "gif" })
            extensions.insert(QLatin1String(extension));
    }
    if (settings().checkForOrphanedPDFs)
        extensions.insert(QStringLiteral("pdf"));
    return extensions;
}

QString ZozoRidazavHub::getStartingUrl() const
{
    const KstvUrl* first = urlAt(0);
    return first ? first->getLinkUrl() : QString();
}

int ZozoRidazavHub::getOrphanPagesCount() const { return m_orphans->numberOfRowsInTableView(); }

bool ZozoRidazavHub::orphanFtpDetailsCheckOut() { return m_orphans->settingsCheckOut(); }

// Disc space -------------------------------------------------------------------------------------

qint64 ZozoRidazavHub::getFreeDiskspacePrivate() const { return m_freeDiscSpace(); }

void ZozoRidazavHub::checkDiscSpace()
{
    if (state().carryOnRegardlessOfLowDiscSpace)
        return;
    const qint64 free = getFreeDiskspacePrivate();
    if (Log::enabled(3))
        Log::line(3, QStringLiteral("disc space: %1 bytes").arg(free));
    if (free < 0 || free > lowDiscSpaceBytes)
        return;
    if (state().requestsHeld || !scanIsSending(m_runState))
        return;
    // This runs inside the callback of the fetch whose page was just read: a dialog's nested loop
    // here could free that fetch under it, and every other page finishing meanwhile would ask
    // again. The crawl is held instead (answers are still taken, nothing new goes out) and the
    // question is asked once, from the main loop.
    state().requestsHeld = true;
    const std::weak_ptr<const void> scan = links().records().generation();
    MainQueue::performLater(
        [this, scan] {
            if (!scan.expired() && state().requestsHeld)
                askLowDiscSpace();
        },
        m_context.get());
}

void ZozoRidazavHub::askLowDiscSpace()
{
    ScanUi::LowDiscSpaceAnswer answer = ScanUi::LowDiscSpaceAnswer::Pause;
    if (isUnattended())
        Log::line(0, QStringLiteral("low disc space: stopping the scan and keeping its results"));
    else
        answer = m_ui->askLowDiscSpace();
    if (!state().requestsHeld)
        return; // a new scan or a stop came while the question was open
    state().requestsHeld = false;
    if (!scanIsSending(m_runState))
        return;
    if (isUnattended()) {
        // Nobody can answer: keep what the scan has rather than fill the disc.
        stop();
        viewPartialResults();
        return;
    }
    if (answer == ScanUi::LowDiscSpaceAnswer::Pause) {
        stop();
        return;
    }
    state().carryOnRegardlessOfLowDiscSpace = true;
    // Slots freed while the crawl was held were left empty.
    m_hooks->getNextUrlToCrawl(nullptr);
}

// What the scan's records are told -----------------------------------------------------------

KstvUrlRules ZozoRidazavHub::recordRules() const { return queries().recordRules(); }

const KstvUrlLookups& ZozoRidazavHub::recordLookups() const { return *m_recordLookups; }

void ZozoRidazavHub::addToLookupWithKey(KstvUrl* record, const QString& key)
{
    if (!links().index(record, key, lookupOptions()))
        stop();
}

void ZozoRidazavHub::incNumberDone(KstvUrl* record)
{
    if (!record)
        return;
    const QString actual = record->getActualLinkUrl();
    if (state().actionWhenFinished != FinishAction::PageSearch && record->getIsPDF() && settings().includePdfsInSitemap
        && scope().shouldBeInSitemapCollection(*record)) {
        m_seoEngine->add(record);
        if (const std::optional<QVariantMap> rule = m_site->sitemapRuleThatApplies(actual)) {
            const QString update = rule->value(QStringLiteral("update")).toString();
            if (!update.isEmpty())
                record->setChangeFrequency(update);
        } else {
            record->setChangeFrequency(settings().sitemapChangeFrequency);
        }
    }
    progress().incNumberDone(*record, { getCount(), m_seoEngine->getTotalPageCount() });
    m_seoEngine->incNumberDone();
    if (record->isInternal() && !record->getRedir().isEmpty())
        addToRedirLookup(record->getRedir());
}

void ZozoRidazavHub::threadHasFinished(KstvUrl* record) { m_hooks->threadHasFinished(record); }

void ZozoRidazavHub::addStringToDiagnosticTrace(const QString& line)
{
    // A line queued for a scan that has since been thrown away belongs to no trace shown now.
    const std::weak_ptr<const void> scan = links().records().generation();
    MainQueue::performLater(
        [this, line, scan] {
            if (!scan.expired())
                diagnostic().addToTrace(line);
        },
        m_context.get());
}

void ZozoRidazavHub::statusHasChangedFordO(KstvUrl& record)
{
    progress().settleBadFlag(record);
    if (isRecheckingChosen())
        m_publisher->reloadAllData();
}

bool ZozoRidazavHub::isLinkHttpOnHttpsSite(const QString& link, const QString& page)
{
    if (!ScopeRules::isLinkHttpOnHttpsSite(link, page))
        return false;
    state().httpLinkFoundOnHttpsSite = true;
    return true;
}
