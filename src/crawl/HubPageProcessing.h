#pragma once

#include "crawl/CrawlHooks.h"
#include "crawl/PageProcessingHost.h"
#include "crawl/PageProcessor.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class PageParsePool;
class TextCheckGate;
class ZozoRidazavHub;

/// Page processing attached to a crawl controller: answers the processor's questions from the
/// controller and receives `extractLinks` as the request scheduler's page-processing hook.
///
/// Web pages are parsed (with their text checks) on a pool of worker threads; the main thread
/// files the results onto the records in the order the pages were answered, so the pool's size
/// and speed never change what a scan finds. Results of pages whose records were thrown away (a
/// new scan, cleared data) are dropped.
class HubPageProcessing final : public PageProcessingHost, public CrawlHooks {
public:
    /// `retry` puts a record in the retry queue (the scheduler's `addToRemedialQueue`); `liveView`
    /// answers whether the live view is shown and `reload` reloads it.
    HubPageProcessing(ZozoRidazavHub& hub, std::function<void(KstvUrl*)> retry, std::function<bool()> liveView = {},
        std::function<void()> reload = {});

    ~HubPageProcessing() override;

    PageProcessor& processor() { return m_processor; }
    /// The number of parsing threads: 0 (the default) one fewer than the cores. Before the first
    /// page only.
    void setParseWorkers(int workers) { m_parseWorkers = workers; }
    /// The threads of the pool once it runs, else the number asked for.
    int parseWorkers() const;

    // CrawlHooks.
    void extractLinks(KstvUrl* page) override;
    void cancelAllRequests() override { m_processor.cancelPendingReload(); }
    void dropPendingPages() override;
    int pendingPages() const override { return int(m_waiting.size()); }
    void runStateChanged(ScanRunState state) override;
    /// Grammar checks of pages in the pool waiting for the pause to end.
    int heldTextChecks() const;

    // PageProcessingHost.
    ScanState& scanState() override;
    bool isRecheckingChosen() const override;
    ScopeRules& scope() override;
    const ScanSettings& settings() const override;
    const CrawlQueries& queries() const override;
    SeoEngineService& seoEngine() override;
    std::optional<QVariantMap> sitemapRuleThatApplies(const QString& url) const override;
    std::int64_t collectionSize() const override;
    KstvUrl* firstRecord() const override;
    CrawlLookup::Options lookupOptions() const override;
    ScanLinkStore& links() override;
    bool weHaveThisTitleAlready(const KstvUrl& page) const override;
    void addToLookupWithKey(KstvUrl* record, const QString& key) override;
    void add(KstvUrl* record) override;
    void incNumberDone(KstvUrl* record) override;
    bool isLinkHttpOnHttpsSite(const QString& link, const QString& page) override;
    void requeueAfterMetaRefresh(KstvUrl* page) override;
    void setDiagnosticTitle(const QString& title) override;
    void checkDiscSpace() override;
    bool isLiveview() const override;
    void reloadLiveView() override;

private:
    /// A page answered, waiting for its turn to be filed.
    struct Waiting {
        KstvUrl* page = nullptr;
        bool ready = false;
        ParsedPage parsed;
    };
    /// Files the ready pages at the head of the answer order. `fromWorker`: the call runs on its
    /// own pass of the main loop (not inside a fetch's end), so the scheduler is asked to go on.
    void fileReadyPages(bool fromWorker);
    /// The rules the workers prepare links by for the scan with `settings` and `encoding`.
    std::shared_ptr<const LinkPreparer::Rules> linkRules(
        const std::shared_ptr<const ScanSettings>& settings, TextEncoding encoding);
    PageParsePool& pool();

    ZozoRidazavHub& m_hub;
    std::function<void(KstvUrl*)> m_retry;
    std::function<bool()> m_liveView;
    std::function<void()> m_reload;
    PageProcessor m_processor;
    int m_parseWorkers = 0;
    std::uint64_t m_nextSequence = 0;
    std::map<std::uint64_t, Waiting> m_waiting;
    /// Results of the pool reach this processing only while this object lives.
    std::unique_ptr<QObject> m_parseContext;
    /// The grammar checks of the pages handed to the pool: held while the scan is paused, closed
    /// when their pages are dropped or this processing ends, so neither waits for them.
    std::shared_ptr<TextCheckGate> m_textChecks;
    bool m_textChecksHeld = false;
    std::shared_ptr<const LinkPreparer::Rules> m_linkRules;
    std::shared_ptr<const ScanSettings> m_linkRulesSettings;
    // Last, so destroyed first: it waits for the pages being parsed before anything else goes.
    std::unique_ptr<PageParsePool> m_pool;
};
