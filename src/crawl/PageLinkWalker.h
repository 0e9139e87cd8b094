#pragma once

#include "crawl/CrawlLookup.h"
#include "crawl/LinkPreparer.h"
#include "crawl/ScanLinkStore.h"
#include "crawl/ScopeRules.h"
#include "sites/ScanSettings.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class KstvParser;
class KstvUrl;
class PageProcessingHost;

/// The scan's settings with the duplicate-lookup options of the moment, as one page's treatment
/// reads them.
struct PageSettings : ScanSettings {
    CrawlLookup::Options lookup;
    /// The same duplicate rules with the occurrence limits, as the store files links by them.
    ScanLinkStore::FilingRules filing;

    static PageSettings read(const PageProcessingHost& host);

    /// Whether a page at `distance` is below the levels limit and the collection below the links
    /// limit (compared unsigned: a negative field sets no limit).
    bool withinLimits(std::int32_t distance, std::int64_t collectionSize) const
    {
        return distance < levelsLimit && std::uint64_t(collectionSize) < std::uint64_t(linksLimit);
    }
};

/// Files the links of one page, made ready by `LinkPreparer`: decides whether each is internal,
/// files it in the scan's store (which finds or makes its record and adds the occurrence),
/// settles URLs that are never requested, and notes insecure links of an https site. Main
/// thread only.
class PageLinkWalker {
public:
    PageLinkWalker(PageProcessingHost& host, const PageSettings& settings);

    /// Files every link of `page`, in order.
    void walk(KstvUrl& page, const std::vector<PreparedLink>& links);
    /// Prepares every link of `parser` from `firstHref` on (none: from its next one) here and
    /// now, for pages no worker prepared, and files them.
    void walk(KstvUrl& page, KstvParser& parser, const ScopeRules::PageBase& base,
        std::optional<QString> firstHref = std::nullopt);

    /// The verdicts given without a request (check blacklist, robots.txt, ftp) to a new record;
    /// whether one was given.
    static bool settleWithoutRequest(KstvUrl& record, const Url& url, const ScopeRules& scope, bool robotsBlacklisting);

    /// Appends a new record and counts it as done when it was settled without a request and made
    /// it into the collection (a record beyond the links limit is never counted).
    static void addRecord(PageProcessingHost& host, KstvUrl* record, bool settled);

private:
    void fileOne(KstvUrl& page, const PreparedLink& link);
    void addMissingLinkUrl(KstvUrl& page, const PreparedLink& link);
    void noteInsecure(int type, qsizetype& entryIndex, const KstvUrl& page, const QString& url);

    PageProcessingHost& m_host;
    const PageSettings& m_settings;
    qsizetype m_mixedEntry = -1;
    qsizetype m_httpEntry = -1;
};
