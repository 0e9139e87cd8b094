#pragma once

#include "crawl/CrawlHooks.h"
#include "crawl/PageProcessingHost.h"
#include "crawl/PageProcessor.h"

#include <functional>

class ZozoRidazavHub;

/// Page processing attached to a crawl controller: answers the processor's questions from the
/// controller and receives `extractLinks` as the request scheduler's page-processing hook.
class HubPageProcessing final : public PageProcessingHost, public CrawlHooks {
public:
    /// `retry` puts a record in the retry queue (the scheduler's `addToRemedialQueue`); `liveView`
    /// answers whether the live view is shown and `reload` reloads it.
    HubPageProcessing(ZozoRidazavHub& hub, std::function<void(KstvUrl*)> retry, std::function<bool()> liveView = {},
        std::function<void()> reload = {});

    PageProcessor& processor() { return m_processor; }

    // CrawlHooks.
    void extractLinks(KstvUrl* page) override;
    void cancelAllRequests() override { m_processor.cancelPendingReload(); }

    // PageProcessingHost.
    ScanState& scanState() override;
    ScopeRules& scope() override;
    const ScanSettings& settings() const override;
    const CrawlQueries& queries() const override;
    SeoEngineService& seoEngine() override;
    std::optional<QVariantMap> sitemapRuleThatApplies(const QString& url) const override;
    std::int64_t collectionSize() const override;
    KstvUrl* firstRecord() const override;
    CrawlLookup::Options lookupOptions() const override;
    KstvUrl* weHaveThisOneAlready(
        const QString& url, const KstvUrl* ignore, bool internal, const CrawlLookup::Options& options) const override;
    bool weHaveThisTitleAlready(const KstvUrl& page) const override;
    void addToLookupWithKey(KstvUrl* record, const QString& key) override;
    bool claimPageRead(const QString& key) override;
    KstvUrl* createUrl() override;
    void addInstanceWithParent(KstvUrl* parent, KstvUrl* target, const QString& linkText, const QString& rel,
        const QString& targetAttr, const QString& hreflang) override;
    void add(KstvUrl* record) override;
    void incNumberDone(KstvUrl* record) override;
    bool isLinkHttpOnHttpsSite(const QString& link, const QString& page) override;
    void requeueAfterMetaRefresh(KstvUrl* page) override;
    void setDiagnosticTitle(const QString& title) override;
    void checkDiscSpace() override;
    bool isLiveview() const override;
    void reloadLiveView() override;

private:
    /// Gives `record` the distance `distance` when that is shorter, and passes the gain on to the
    /// pages it links to.
    static void shortenDistance(KstvUrl& record, std::int32_t distance);

    ZozoRidazavHub& m_hub;
    std::function<void(KstvUrl*)> m_retry;
    std::function<bool()> m_liveView;
    std::function<void()> m_reload;
    PageProcessor m_processor;
};
