#pragma once

#include "crawl/CrawlLookup.h"
#include "crawl/ScanLinkStore.h"

#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <optional>

class CrawlQueries;
class KstvUrl;
class ScopeRules;
class SeoEngineService;
struct ScanSettings;
struct ScanState;

/// What page processing and the walk of a page's links need from the crawl controller.
class PageProcessingHost {
public:
    virtual ~PageProcessingHost() = default;

    virtual ScanState& scanState() = 0;
    /// Chosen records of a finished scan are being requested again: their pages are read
    /// without filing links.
    virtual bool isRecheckingChosen() const = 0;
    /// The scope rules of the running scan; the link walk may grow their domain list.
    virtual ScopeRules& scope() = 0;
    /// The scan's settings, read once when it started.
    virtual const ScanSettings& settings() const = 0;
    virtual const CrawlQueries& queries() const = 0;
    virtual SeoEngineService& seoEngine() = 0;
    /// The last sitemap rule matching `url`.
    virtual std::optional<QVariantMap> sitemapRuleThatApplies(const QString& url) const = 0;

    // The URL collection and its lookups.
    virtual std::int64_t collectionSize() const = 0;
    virtual KstvUrl* firstRecord() const = 0;
    /// The duplicate-lookup settings as they are now (taken once per page).
    virtual CrawlLookup::Options lookupOptions() const = 0;
    /// The scan's records, occurrences and URL index: a page's links are filed there.
    virtual ScanLinkStore& links() = 0;
    virtual bool weHaveThisTitleAlready(const KstvUrl& page) const = 0;
    /// Indexes `record` under a key of its own (a page title); the controller pauses the scan
    /// when the key cannot be stored.
    virtual void addToLookupWithKey(KstvUrl* record, const QString& key) = 0;
    /// Appends within the links limit.
    virtual void add(KstvUrl* record) = 0;
    virtual void incNumberDone(KstvUrl* record) = 0;
    /// Whether a link to http was met on an https page (the controller remembers that one was).
    virtual bool isLinkHttpOnHttpsSite(const QString& link, const QString& page) = 0;

    /// A page whose request ended as done (and was counted) turned out to be a meta refresh to
    /// another URL: take its count back and put it in the retry queue. Its slot is given back by
    /// the finish call its fetch has already queued, so it must not be given back here.
    virtual void requeueAfterMetaRefresh(KstvUrl* page) = 0;

    virtual void setDiagnosticTitle(const QString& title) = 0;
    /// Asks (once per scan) whether to go on when the system disc runs low.
    virtual void checkDiscSpace() = 0;
    virtual bool isLiveview() const = 0;
    virtual void reloadLiveView() = 0;
};
