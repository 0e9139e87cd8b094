/*
 * Files a page's prepared links one after another through the host's link store, and takes each
 * newly made record on to the scan's collection. Both walk() forms end in the same loop, which
 * calls fileOne() for each link. A new record is first settled if it needs no request, then
 * checked for plain http on an https site, and added last, so the host receives it with its status
 * and flags set. The two entry indexes are the only state carried from link to link, and they hold
 * for one page.
 */
#include "crawl/PageLinkWalker.h"

#include "crawl/CrawlQueries.h"
#include "crawl/PageProcessingHost.h"
#include "crawl/ScanState.h"
#include "crawl/ScopeRules.h"
#include "model/KstvUrl.h"
#include "model/UrlStrings.h"
#include "platform/Localiser.h"
#include "platform/Log.h"
#include "seo/SeoEngineService.h"
#include "sites/ScanSettings.h"

namespace {

// Compares the whole scheme, so "HTTP" matches "http" but "https" does not.
bool schemeIs(const Url& url, const char* scheme)
{
    return url.schemeView().compare(QLatin1String(scheme), Qt::CaseInsensitive) == 0;
}

} // namespace

PageSettings PageSettings::read(const PageProcessingHost& host)
{
    PageSettings settings;
    // Assigns only the ScanSettings base of the object; the two fields declared beside it are
    // filled next.
    static_cast<ScanSettings&>(settings) = host.settings();
    settings.lookup = host.lookupOptions();
    // Must follow the line above, since the filing rules are built from the lookup options.
    settings.filing = ScanLinkStore::filingRules(settings, settings.lookup);
    return settings;
}

// Both arguments are kept as references, so they must outlive the walker.
PageLinkWalker::PageLinkWalker(PageProcessingHost& host, const PageSettings& settings)
    : m_host(host)
    , m_settings(settings)
{
}

void PageLinkWalker::walk(KstvUrl& page, const std::vector<PreparedLink>& links)
{
    // -1 means this page has no entry yet. Without the reset, a second page's insecure links would
    // be appended to the entry of the page before it.
    m_mixedEntry = -1;
    m_httpEntry = -1;
    // The URL index and the records are far larger than the cache, and each link lands on a
    // random place in both: the lookups of the links ahead are started early, so that their
    // memory arrives while the links before them are filed.
    // A third stage reaches the record's list of inbound occurrences, where each link's
    // occurrence is appended.
    constexpr std::size_t slotsAhead = 8;
    constexpr std::size_t entriesAhead = 4;
    // Link 8, for example, has its slot fetched at i = 0, its entry at i = 4 and its list at i =
    // 6, and is filed at i = 8.
    constexpr std::size_t listsAhead = 2;
    const CrawlLookup& lookup = m_host.links().lookup();
    const std::size_t count = links.size();
    m_host.links().records().reserveOutbound(page, qsizetype(count));
    for (std::size_t i = 0; i < count; ++i) {
        // Whether a link is internal is decided only in fileOne(), so the internal key is assumed
        // here. A wrong assumption costs time, not correctness. Links without a key are skipped,
        // as they have no hash yet.
        if (i + slotsAhead < count && links[i + slotsAhead].keyed)
            lookup.prefetch(links[i + slotsAhead].keyFor(true), false);
        if (i + entriesAhead < count && links[i + entriesAhead].keyed)
            lookup.prefetch(links[i + entriesAhead].keyFor(true), true);
        if (i + listsAhead < count && links[i + listsAhead].keyed)
            lookup.prefetchInboundEnd(links[i + listsAhead].keyFor(true));
        fileOne(page, links[i]);
    }
}

void PageLinkWalker::walk(
    KstvUrl& page, KstvParser& parser, const ScopeRules::PageBase& base, std::optional<QString> firstHref)
{
    const std::shared_ptr<const LinkPreparer::Rules> rules
        = LinkPreparer::rulesFor(m_host.scope(), m_host.settings(), m_host.queries().getDetectedEncoding());
    // The temporary vector lives until the inner walk() returns, so the references into it hold
    // throughout.
    walk(page, LinkPreparer::prepareAll(parser, base, *rules, std::move(firstHref)));
}

bool PageLinkWalker::settleWithoutRequest(
    KstvUrl& record, const Url& url, const ScopeRules& scope, bool robotsBlacklisting)
{
    bool settled = false;
    if (scope.isCheckBlacklisted(url.absoluteString())) {
        record.setStatus(UrlStatus::of(UrlStatus::Kind::NotChecked));
        record.setIsBlacklisted(true);
        settled = true;
    }
    // This verdict replaces the status set above: a URL on both lists ends as DisallowedByRobots.
    if (robotsBlacklisting) {
        if (scope.robotsDisallow(url)) {
            record.setStatus(UrlStatus::of(UrlStatus::Kind::DisallowedByRobots));
            record.setIsBlacklisted(true);
            settled = true;
        }
    } else if (schemeIs(url, "ftp")) {
        record.setStatus(UrlStatus::of(UrlStatus::Kind::NotChecked));
        settled = true;
    }
    return settled;
}

void PageLinkWalker::addRecord(PageProcessingHost& host, KstvUrl* record, bool settled)
{
    // Counting before the append (or counting a record the links limit refused) would let the
    // done count drift from the collection it is compared with at the end of the scan.
    const std::int64_t before = host.collectionSize();
    host.add(record);
    // The size shows whether the record was taken: if it was 100 before and is 100 after, the
    // record was refused and is not counted.
    if (settled && host.collectionSize() > before)
        host.incNumberDone(record);
}

// No existing record is looked up, so two empty links on a page give two records. Each is passed
// on as settled, because there is nothing to request.
void PageLinkWalker::addMissingLinkUrl(KstvUrl& page, const PreparedLink& link)
{
    ScanLinkStore& store = m_host.links();
    KstvUrl* record = store.createRecord();
    store.addOccurrence(&page, record, link.text, link.rel, link.targetAttr, link.hreflang);
    record->setDistanceFromHome(page.getDistanceFromHome() + 1);
    record->setStatus(UrlStatus::of(UrlStatus::Kind::MissingLinkUrl));
    record->setIsInternal(true);
    store.setLinkUrl(
        *record, link.href.isEmpty() ? QStringLiteral("empty quotes") : QStringLiteral("#"), false, m_settings.lookup);
    addRecord(m_host, record, true);
}

// Keeps one entry per page and type. The first call appends the entry and stores its position in
// entryIndex, the caller's field; later calls add their URL to that entry's "array".
void PageLinkWalker::noteInsecure(int type, qsizetype& entryIndex, const KstvUrl& page, const QString& url)
{
    QList<QVariantMap>& list = m_host.scanState().insecureList;
    if (entryIndex >= 0 && entryIndex < list.size()) {
        QVariantMap& entry = list[entryIndex];
        QStringList offenders = entry.value(QStringLiteral("array")).toStringList();
        offenders.append(url);
        // toStringList() returned a copy, so the longer list has to be put back into the map.
        entry.insert(QStringLiteral("array"), offenders);
        return;
    }
    // Taken before the append, when the size equals the new entry's position: with 3 entries, the
    // new one is at 3.
    entryIndex = list.size();
    list.append(QVariantMap { { QStringLiteral("type"), type }, { QStringLiteral("url"), page.getActualLinkUrl() },
        { QStringLiteral("array"), QStringList { url } } });
}

void PageLinkWalker::fileOne(KstvUrl& page, const PreparedLink& link)
{
    if (link.missing) {
        if (m_settings.hashIsBad)
            addMissingLinkUrl(page, link);
        return;
    }
    // Everything that follows from the page and the link alone was worked out where the page was
    // parsed; what is left reads the scan as it is now.
    const Url& url = link.url;
    const QString& text = link.text;
    bool internal = m_host.scope().isInternal(url);
    CrawlLookup::Key key;
    // Declared outside the branch because the key is a view that may point into this text, which
    // must last until the link is filed.
    QString scratch;
    if (link.keyed)
        key = link.keyFor(internal);
    else
        key.text = CrawlLookup::keyViewFor(link.decoded, internal, m_settings.lookup, scratch);

    ScanState& state = m_host.scanState();
    const ScanLinkStore::FiledLink filed = m_host.links().fileLinkUnderKey(page,
        { link.decoded, internal, text, link.rel, link.targetAttr, link.hreflang }, key, m_settings.filing,
        [&](bool& newInternal) {
            if (page.isStartingPoint() && (state.plainTextMode || link.namesXml)) {
                // A URL list or a sitemap index names the sites to scan: every host listed is the site's.
                m_host.scope().addToDomainsList(ScopeRules::domainEntryFor(url));
                // Set through the reference, so the store sees the change as well as the code
                // below.
                newInternal = true;
            }
            internal = newInternal;
            // Decides whether a new record may be made: not for mailto and the like, nor for an
            // external link when only the sitemap is wanted.
            return !link.mailtoEtc && (newInternal || !m_settings.sitemapOnly);
        });
    // Comes before the return below so that a record already known is marked too.
    if (link.imageSource && filed.record)
        filed.record->noteLinkedAsImage();
    // A further link to a known URL adds its occurrence only; the record is not settled or added
    // again.
    if (filed.filed != ScanLinkStore::Filed::Created)
        return;
    KstvUrl* record = filed.record;

    const bool settled = settleWithoutRequest(*record, url, m_host.scope(), m_settings.robotsBlacklisting);

    if (state.scanningHttpsSite) {
        const bool http = schemeIs(url, "http");
        if (http && text.contains(QLatin1String("[linked file]"))) {
            page.setHasMixedContent(true);
            m_host.seoEngine().incMixedContent();
            Log::line(0,
                QStringLiteral("setting mixed content - %1 appears on %2")
                    .arg(url.absoluteString(), page.getActualLinkUrl()));
            noteInsecure(1, m_mixedEntry, page, url.absoluteString());
        }
        if (internal) {
            const bool httpLink = m_host.isLinkHttpOnHttpsSite(url.absoluteString(), page.getActualLinkUrl());
            if (m_settings.httpIsExternal) {
                if (httpLink)
                    noteInsecure(0, m_httpEntry, page, url.absoluteString());
                // The record was filed as internal; it turns external here, before the host
                // receives it.
                if (http)
                    record->setIsInternal(false);
            }
        }
    }
    Log::line(3, QStringLiteral("finished setting (b) adding"));
    addRecord(m_host, record, settled);
}
