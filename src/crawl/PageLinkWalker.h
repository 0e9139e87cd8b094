#pragma once

#include "crawl/CrawlLookup.h"
#include "crawl/ScopeRules.h"

#include <QString>

#include <cstdint>
#include <optional>

class KstvParser;
class KstvUrl;
class PageProcessingHost;

/// The part of the scan's settings one page's treatment reads, with the lookup options of the
/// moment.
struct PageSettings {
    std::int64_t levelsLimit = 0;
    std::int64_t linksLimit = 0;
    bool uniqueTitle = false;
    bool checkSpelling = false;
    bool checkGrammar = false;
    bool runJS = false;
    bool hashIsBad = false;
    /// Any state but off drops external links.
    bool sitemapOnly = false;
    bool trimQuery = false;
    bool robotsBlacklisting = false;
    int contentCheckState = 0;
    int nofollowState = 0;
    bool httpIsExternal = false;
    bool limitOccurrences = false;
    std::int64_t occurrencesLimit = 0;
    bool showPiecharts = false;
    CrawlLookup::Options lookup;

    static PageSettings read(const PageProcessingHost& host);

    /// Whether a page at `distance` is below the levels limit and the collection below the links
    /// limit (compared unsigned: a negative field sets no limit).
    bool withinLimits(std::int32_t distance, std::int64_t collectionSize) const
    {
        return distance < levelsLimit && std::uint64_t(collectionSize) < std::uint64_t(linksLimit);
    }
};

/// Walks the links a parser hands out for one page: resolves each against the page's base,
/// applies the scope rules, finds or makes its record, records the occurrence, settles URLs that
/// are never requested, and notes insecure links of an https site.
class PageLinkWalker {
public:
    PageLinkWalker(PageProcessingHost& host, const PageSettings& settings);

    /// Walks every link of `parser` from `firstHref` on.
    void walk(KstvUrl& page, KstvParser& parser, const ScopeRules::PageBase& base, std::optional<QString> firstHref);

    /// The verdicts given without a request (check blacklist, robots.txt, ftp) to a new record;
    /// whether one was given.
    static bool settleWithoutRequest(KstvUrl& record, const Url& url, const ScopeRules& scope, bool robotsBlacklisting);

    /// Appends a new record and counts it as done when it was settled without a request and made
    /// it into the collection (a record beyond the links limit is never counted).
    static void addRecord(PageProcessingHost& host, KstvUrl* record, bool settled);

private:
    void walkOne(KstvUrl& page, KstvParser& parser, const ScopeRules::PageBase& base, const QString& href);
    void addMissingLinkUrl(KstvUrl& page, KstvParser& parser, const QString& text, const QString& href);
    void noteInsecure(int type, qsizetype& entryIndex, const KstvUrl& page, const QString& url);

    PageProcessingHost& m_host;
    const PageSettings& m_settings;
    qsizetype m_mixedEntry = -1;
    qsizetype m_httpEntry = -1;
};
