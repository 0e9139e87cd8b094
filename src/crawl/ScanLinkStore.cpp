/*
 * Creates the records of a scan, files them in the lookup and joins them by link occurrences. For
 * a link found on a page the order is record, lookup key, occurrence, distance. Filing and looking
 * up have to use the same options, because these decide which key a URL ends under. A new
 * occurrence that shows a shorter way from the start lowers the distances of the pages behind it
 * too.
 */
#include "crawl/ScanLinkStore.h"

#include "model/KstvLinkInstance.h"
#include "model/KstvUrl.h"
#include "model/KstvUrlRules.h"
#include "platform/Log.h"
#include "sites/ScanSettings.h"

#include <QQueue>

ScanLinkStore::ScanLinkStore() = default;

ScanLinkStore::~ScanLinkStore() = default;

CrawlLookup::Options ScanLinkStore::fixedLookupOptions(const ScanSettings& settings)
{
    CrawlLookup::Options options;
    options.trimQuery = settings.trimQuery;
    options.ignoreSlash = settings.ignoreSlash;
    options.ignoreScheme = settings.ignoreScheme;
    options.ignoreSessid = settings.ignoreSessid;
    // The parameter name is filled in only when session ids are ignored, so index() reads it only
    // behind that test.
    if (options.ignoreSessid)
        options.sessidParam = settings.sessidParam;
    return options;
}

CrawlLookup::Options ScanLinkStore::lookupOptions(const ScanSettings& settings) const
{
    CrawlLookup::Options options = fixedLookupOptions(settings);
    if (options.ignoreSessid) {
        // The function keeps its own copy of the parameter name and does not depend on the
        // settings living on.
        options.removeSessionId = [parameter = settings.sessidParam](
                                      const QString& url) { return KstvUrl::removeSessionIdFrom(url, parameter); };
    }
    return options;
}

ScanLinkStore::FilingRules ScanLinkStore::filingRules(const ScanSettings& settings, CrawlLookup::Options lookup)
{
    FilingRules rules;
    rules.lookup = std::move(lookup);
    rules.trimQuery = settings.trimQuery;
    rules.limitOccurrences = settings.limitOccurrences;
    rules.occurrencesLimit = settings.occurrencesLimit;
    return rules;
}

KstvUrl* ScanLinkStore::createRecord() { return m_records.createUrl(); }

void ScanLinkStore::setLinkUrl(KstvUrl& record, const QString& url, bool trimQuery, const CrawlLookup::Options& options)
{
    KstvUrlRules rules;
    rules.ignoreSlash = options.ignoreSlash;
    const QString key = record.setLinkUrlTrimQuery(url, trimQuery, rules);
    // A record whose URL yields no key still exists but is not filed in the lookup.
    if (!key.isEmpty())
        index(&record, key, options);
}

bool ScanLinkStore::index(KstvUrl* record, const QString& key, const CrawlLookup::Options& options)
{
    // Stored under the key a lookup makes: session id dropped when the site says to ignore it.
    const QString stored = options.ignoreSessid && key.contains(options.sessidParam)
        ? KstvUrl::removeSessionIdFrom(key, options.sessidParam)
        : key;
    // A refusal is logged and reported, and the record itself is not removed.
    if (m_lookup.addToLookupWithKey(record, stored))
        return true;
    Log::line(1, QStringLiteral("**** unable to add %1 to lookup").arg(key));
    return false;
}

KstvLinkInstance* ScanLinkStore::addOccurrence(KstvUrl* parent, KstvUrl* target, const QString& linkText,
    const QString& rel, const QString& targetAttr, const QString& hreflang)
{
    KstvLinkInstance* occurrence = m_records.addInstance(parent, target, linkText, rel, targetAttr, hreflang);
    // An occurrence lacking either end says nothing about distance.
    if (parent && target)
        shortenDistance(*target, parent->getDistanceFromHome() + 1);
    return occurrence;
}

KstvUrl* ScanLinkStore::createLinkedRecord(KstvUrl& page, const Link& link, bool internal, const FilingRules& rules)
{
    KstvUrl* record = createRecord();
    record->setIsInternal(internal);
    setLinkUrl(*record, link.url, rules.trimQuery, rules.lookup);
    addOccurrence(&page, record, link.text, link.rel, link.targetAttr, link.hreflang);
    // Set outright, because shortenDistance() only lowers: a new record starting at a smaller
    // value would have kept it.
    record->setDistanceFromHome(page.getDistanceFromHome() + 1);
    return record;
}

void ScanLinkStore::shortenDistance(KstvUrl& record, std::int32_t distance)
{
    // Pages answer in whatever order the server and the request slots allow, so a page may first
    // be found by a longer way round. A shorter way found later lowers its distance and that of
    // every page reached through it, so the distances do not depend on the order of the answers.
    if (record.getDistanceFromHome() <= distance)
        return;
    // Example: a page lowered from 5 to 3 takes a page it links to from 6 to 4, while one already
    // at 4 stays and is not followed.
    record.setDistanceFromHome(distance);
    QQueue<KstvUrl*> lowered;
    lowered.enqueue(&record);
    while (!lowered.isEmpty()) {
        const KstvUrl* page = lowered.dequeue();
        const std::int32_t next = page->getDistanceFromHome() + 1;
        for (const KstvLinkInstance* occurrence : page->getOutboundInstances()) {
            KstvUrl* linked = occurrence->target();
            // The strict comparison also ends the loop on pages that link in a circle, since a
            // page is queued only when its distance has dropped.
            if (linked && linked->getDistanceFromHome() > next) {
                linked->setDistanceFromHome(next);
                lowered.enqueue(linked);
            }
        }
    }
}

void ScanLinkStore::clear()
{
    m_list.clear();
    m_lookup.clear();
    // Cleared last, because the lookup was given pointers to these records.
    m_records.clear();
}
