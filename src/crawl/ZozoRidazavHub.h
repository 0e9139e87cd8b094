#pragma once

#include "crawl/CheckListener.h"
#include "crawl/CrawlLookup.h"
#include "crawl/ScanResultsPublisher.h"
#include "crawl/ScanRunState.h"
#include "crawl/ScanSession.h"
#include "model/KstvUrlRules.h"
#include "platform/FetchSync.h"

#include <QObject>
#include <QSet>

#include <functional>
#include <memory>

class CrawlHooks;
class CrawlSite;
class Defaults;
class HubSeoEngineHost;
class KstvSEOManager;
class KstvUrlLookups;
class SeoRecordLookups;
class NullScanServices;
class OrphanFinderService;
class RobotsTxtReader;
class ScanObserver;
class ScanStarter;
class ScanUi;
class SeoEngineHost;
class SeoEngineService;
class SeoViewService;
class SitemapViewService;
class SpellingViewService;
struct LiveScanSettings;
struct ScanSettings;

/// The crawl controller of one site window: the run state (Go, Pause, Continue, Stop) and the
/// wiring between the scan and the window.
///
/// What a scan owns (its settings snapshot, state, scope, records and their list, counters,
/// diagnostic and robots.txt reader) is its `ScanSession`; each new scan gets a new one, and the
/// accessors below answer from the current one. `ScanStarter` fills a new session; requests, page
/// processing and the end of a scan are reached through `CrawlHooks`.
///
/// Main thread only, apart from the start's two fetches, which run on a worker thread, and the
/// parse of pages, which runs on the page processing's pool and reads only the settings snapshot.
class ZozoRidazavHub final : public CheckListener {
public:
    /// What the controller works with. Only `site` is required; every null member takes a
    /// headless stand-in (shared defaults, an answering UI, a silent display, empty managers,
    /// no requests, the blocking fetch, the free space of "/").
    struct Services {
        CrawlSite* site = nullptr;
        Defaults* defaults = nullptr;
        ScanUi* ui = nullptr;
        ScanObserver* observer = nullptr;
        /// Null: the controller's own `KstvSEOManager`.
        SeoEngineService* seoEngine = nullptr;
        SeoViewService* seoView = nullptr;
        SpellingViewService* spelling = nullptr;
        SitemapViewService* sitemap = nullptr;
        OrphanFinderService* orphans = nullptr;
        CrawlHooks* hooks = nullptr;
        std::function<Result<FetchResponse>(const FetchRequest&)> fetch;
        std::function<qint64()> freeDiscSpace;
    };

    /// At or below this many free bytes the scan asks whether to go on.
    static constexpr qint64 lowDiscSpaceBytes = 786431999;

    explicit ZozoRidazavHub(const Services& services);
    ~ZozoRidazavHub() override;

    // Roles.
    CrawlSite& site() { return *m_site; }
    /// The defaults a new scan's settings are read from (and the SEO engine's thresholds).
    Defaults& defaults() { return *m_defaults; }
    /// The settings of the current (or last) scan, read once when it started.
    const ScanSettings& settings() const { return m_session->settings(); }
    /// The same snapshot, shared: what a fetch or a worker keeps while it runs.
    std::shared_ptr<const ScanSettings> settingsSnapshot() const { return m_session->settingsSnapshot(); }
    /// The settings a running scan follows as they change.
    LiveScanSettings liveSettings() const;
    /// Takes the site's settings as they are now, as a scan does when it starts. Ignored while a
    /// scan runs or is paused: it keeps the settings it started with.
    void readSettings();
    ScanUi& ui() { return *m_ui; }
    ScanObserver& observer() { return *m_observer; }
    CrawlHooks& hooks() { return *m_hooks; }
    SeoEngineService& seoEngine() { return *m_seoEngine; }
    /// The controller's own SEO engine; null when another was given.
    KstvSEOManager* seoManager() const { return m_ownSeoEngine.get(); }
    /// What an SEO engine made elsewhere asks of this controller.
    SeoEngineHost& seoEngineHost();
    OrphanFinderService& orphans() { return *m_orphans; }
    /// The current scan (or, before the first, the one the questions are answered from).
    ScanSession& session() { return *m_session; }
    const ScanSession& session() const { return *m_session; }
    ScopeRules& scope() { return m_session->scope(); }
    const ScopeRules& scope() const { return m_session->scope(); }
    CrawlQueries& queries() { return m_session->queries(); }
    const CrawlQueries& queries() const { return m_session->queries(); }
    ProgressCounters& progress() { return m_session->progress(); }
    Diagnostic& diagnostic() { return m_session->diagnostic(); }
    ScanState& state() { return m_session->state(); }
    const ScanState& state() const { return m_session->state(); }
    /// The scan's records, occurrences and URL index; links are filed through it.
    ScanLinkStore& links() { return m_session->links(); }
    const ScanLinkStore& links() const { return m_session->links(); }
    KstvScanStore& store() { return m_session->links().records(); }
    CrawlLookup& lookup() { return m_session->links().lookup(); }
    /// The scan's records in order of discovery: the frontier and the result list.
    qbDataSource& list() { return m_session->list(); }
    const qbDataSource& list() const { return m_session->list(); }
    void setHooks(CrawlHooks* hooks);
    void setObserver(ScanObserver* observer);
    void setUi(ScanUi* ui);

    // Run state.
    ScanRunState runState() const { return m_runState; }
    /// What the Go button does now (its title is `goButtonTitle` of it).
    GoAction goAction() const;
    void setActionWhenFinished(FinishAction action) { state().actionWhenFinished = action; }
    FinishAction actionWhenFinished() const { return state().actionWhenFinished; }
    /// Whether the scan runs unattended (a scan with end-of-scan actions, as a schedule starts
    /// it): questions take their logged defaults.
    bool isUnattended() const { return state().actionWhenFinished == FinishAction::EndOfScanActions; }
    /// The Go button: pauses a running scan (or orphan check), resumes a paused one, else starts a
    /// new scan for `action`.
    void go(FinishAction action = FinishAction::PlainScan);
    /// Throws the previous scan away and starts a new one, whatever the state.
    void startScan(FinishAction action = FinishAction::PlainScan);
    /// Throws the previous scan away: its requests, parses and views go, and a new session with
    /// the site's settings as they are now takes its place. Nothing is requested.
    void resetScan(FinishAction action = FinishAction::PlainScan);
    /// The start failed: the scan ends with `error` (the alert's text) without a request.
    void failStart(const QString& error);
    /// Pauses a scan that sends requests; during the start, cancels it. Otherwise does nothing.
    void stop();
    void continueCrawl();
    /// Stops the scan and the orphan check without the pause display (the window is closing): a
    /// scan sending requests is paused, a start abandoned, a recheck of chosen records dropped.
    void fullStop();
    /// Memory ran out: a scan sending requests (or starting) is stopped, with an alert.
    void emergencyMemoryStop();
    /// Hands what a paused scan has collected to the result views.
    void viewPartialResults();
    bool isPaused() const { return m_runState == ScanRunState::Paused; }
    /// The scan ran to its end (chosen records of it may be being rechecked).
    bool crawlFinished() const { return scanHasFinished(m_runState); }
    /// Chosen records of a finished scan are being requested again.
    bool isRecheckingChosen() const { return ::isRecheckingChosen(m_runState); }
    /// Why the last start failed (run state failed): the alert's text; empty otherwise.
    const QString& startError() const { return m_startError; }
    /// The one transition of the run state: every change goes through here, and the observer is
    /// told. A move the run state cannot make is refused (and traced).
    void setRunState(ScanRunState state);

    // The scan URL collection and the lookups.
    /// Empties the current scan's records, list and lookups (its settings stay).
    void clear();
    /// Appends within the links limit; a record beyond it is dropped silently.
    void add(KstvDataObject* record) { m_session->add(record); }
    std::int64_t getCount() const { return m_session->recordCount(); }
    KstvUrl* urlAt(std::int64_t index) const { return m_session->urlAt(index); }
    /// A new record of this scan.
    KstvUrl* createUrl() { return links().createRecord(); }
    KstvUrl* lcurlForUrl(const QString& key) const { return m_session->links().lookup().lcurlForUrl(key); }
    KstvUrl* getKstvUrlWithUrl(const QString& url) const;
    /// The duplicate lookup with the settings as they are now.
    KstvUrl* weHaveThisOneAlready(const QString& url, const KstvUrl* ignore, bool internal) const;
    /// The duplicate-lookup settings as they are now (the link walk takes them once per page).
    CrawlLookup::Options lookupOptions() const;
    bool weHaveThisTitleAlready(const KstvUrl& record) const;
    void addToRedirLookup(const QString& url);
    void addLinkForPage(KstvLinkInstance* link, const QString& pageKey) { lookup().addLinkForPage(link, pageKey); }
    KstvLinkInstance* addInstanceWithParent(KstvUrl* parent, KstvUrl* target, const QString& linkText,
        const QString& rel, const QString& targetAttr, const QString& hreflang);
    std::int32_t countBadCollection();
    std::int32_t countVisible(bool wholeCollection) const;
    KstvUrl* getfirstBadItem() const;

    // Queries that need the collection or the managers.
    QSet<QString> getFileExtensionSet() const;
    QString getStartingUrl() const;
    int getOrphanPagesCount() const;
    bool orphanFtpDetailsCheckOut();

    // Disc space.
    qint64 getFreeDiskspacePrivate() const;
    /// After a page's links: when the system disc runs low, holds the crawl and asks (once per
    /// scan) whether to go on, from the main loop rather than from inside the caller.
    void checkDiscSpace();
    /// Whether the low-disc question is waiting to be asked or answered.
    bool isAskingAboutDiscSpace() const { return state().requestsHeld; }

    /// What hands the current scan's results to the views.
    ScanResultsPublisher& publisher() { return *m_publisher; }

    // What the scan's records are told at a call.
    /// The scan's rules for its records' own operations.
    KstvUrlRules recordRules() const;
    /// The scan's duplicate groups and redirect count, for inspector extras and lookup columns.
    const KstvUrlLookups& recordLookups() const;
    /// Files `record` under `key` in the scan's lookup; a scan that cannot is stopped.
    void addToLookupWithKey(KstvUrl* record, const QString& key);
    bool stopPressed() const { return scanIsStopped(m_runState); }
    /// Recomputes the record's bad flag from its status and keeps the bad count with it.
    void statusHasChangedFordO(KstvUrl& record) override;
    /// A line for the starting URL's connection trace, added on a later pass.
    void addStringToDiagnosticTrace(const QString& line);

    /// Counts a record whose request ended as done (or that was settled without one).
    void incNumberDone(KstvUrl* record);
    /// Gives the slot of a record settled outside the scheduler back to the request hooks.
    void threadHasFinished(KstvUrl* record);

    /// Whether a link or redirect to http was met on an https page (sets the flag when so).
    bool isLinkHttpOnHttpsSite(const QString& link, const QString& page);

    /// The object delayed calls of this controller are tied to.
    QObject* context() const { return m_context.get(); }
    /// Reads the robots.txt of each origin the scan reaches; null when robots.txt is not observed.
    RobotsTxtReader* robotsReader() const { return m_session->robotsReader(); }
    /// The blocking fetch the start and robots.txt reads go through.
    const std::function<Result<FetchResponse>(const FetchRequest&)>& fetchFunction() const { return m_fetch; }

private:
    /// The snapshot of the scan (or of the questions before one) from now on.
    void takeSettings(ScanSettings settings);
    /// Pauses: every request in flight or waiting is dropped and its slot given back, so that
    /// continuing requests those records again.
    void pauseAndDropRequests();
    void askLowDiscSpace();
    void showRunning();
    void showPaused();
    void tellSecrets();

    CrawlSite* m_site;
    Defaults* m_defaults;
    std::unique_ptr<NullScanServices> m_null;
    std::unique_ptr<ScanUi> m_ownUi;
    std::unique_ptr<ScanObserver> m_ownObserver;
    std::unique_ptr<CrawlHooks> m_ownHooks;
    std::unique_ptr<HubSeoEngineHost> m_seoHost;
    std::unique_ptr<KstvSEOManager> m_ownSeoEngine;
    std::unique_ptr<SeoRecordLookups> m_recordLookups;
    ScanUi* m_ui;
    ScanObserver* m_observer;
    SeoEngineService* m_seoEngine;
    SeoViewService* m_seoView;
    SpellingViewService* m_spelling;
    SitemapViewService* m_sitemap;
    OrphanFinderService* m_orphans;
    CrawlHooks* m_hooks;
    std::function<qint64()> m_freeDiscSpace;
    std::function<Result<FetchResponse>(const FetchRequest&)> m_fetch;

    std::unique_ptr<QObject> m_context;
    ScanRunState m_runState = ScanRunState::Idle;
    std::unique_ptr<ScanSession> m_session;
    std::unique_ptr<ScanResultsPublisher> m_publisher;
    std::unique_ptr<ScanStarter> m_starter;
    QString m_startError;
};
