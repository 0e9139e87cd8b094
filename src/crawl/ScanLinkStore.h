#pragma once

#include "crawl/CrawlLookup.h"
#include "lists/qbDataSource.h"
#include "model/KstvScanStore.h"

#include <QString>

#include <cstdint>
#include <memory>

class KstvLinkInstance;
class KstvUrl;
struct ScanSettings;

/// The scan's URL records, their link occurrences and the index that finds a record by its
/// normalised URL, kept together so that filing a link is one call: look the URL up under the
/// duplicate rules, make its record when it is new, add the occurrence and index the new record.
///
/// It also keeps the scan's list: its records in order of discovery, which is both the frontier
/// the requests walk and the rows the result views show. Main thread only, apart from what the
/// list itself allows.
class ScanLinkStore final {
public:
    /// A link as the page's walk hands it over: its URL (decoded, resolved against the page) and
    /// the attributes its occurrence keeps.
    struct Link {
        const QString& url;
        bool internal;
        const QString& text;
        QString rel;
        QString targetAttr;
        QString hreflang;
    };

    /// The rules a page's links are filed by, taken once per page.
    struct FilingRules {
        CrawlLookup::Options lookup;
        bool trimQuery = false;
        bool limitOccurrences = false;
        std::int64_t occurrencesLimit = 0;
    };

    /// What became of a link.
    enum class Filed {
        /// A record was there already; the occurrence was added to it.
        Known,
        /// A record was there already but has its limit of occurrences: nothing was added.
        OverLimit,
        /// New, and the caller declined to make a record of it.
        Declined,
        /// A new record was made, indexed and given the occurrence.
        Created,
    };
    struct FiledLink {
        Filed filed = Filed::Declined;
        /// The record linked to; null when declined.
        KstvUrl* record = nullptr;
    };

    ScanLinkStore();
    ~ScanLinkStore();
    ScanLinkStore(const ScanLinkStore&) = delete;
    ScanLinkStore& operator=(const ScanLinkStore&) = delete;

    KstvScanStore& records() { return m_records; }
    const KstvScanStore& records() const { return m_records; }
    CrawlLookup& lookup() { return m_lookup; }
    const CrawlLookup& lookup() const { return m_lookup; }
    /// The records in order of discovery.
    qbDataSource& list() { return m_list; }
    const qbDataSource& list() const { return m_list; }

    /// The duplicate rules of `settings` without the session-id cutter.
    static CrawlLookup::Options fixedLookupOptions(const ScanSettings& settings);
    /// The duplicate rules of a scan with `settings`.
    CrawlLookup::Options lookupOptions(const ScanSettings& settings) const;
    /// The occurrence limits of a scan with `settings`, with the duplicate rules `lookup`.
    static FilingRules filingRules(const ScanSettings& settings, CrawlLookup::Options lookup);

    /// Files one link of `page`. `admitNew(bool& internal)` is asked only when no record exists
    /// for the URL: it answers whether to make one and may change whether it counts as internal.
    template <typename AdmitNew>
    FiledLink fileLink(KstvUrl& page, const Link& link, const FilingRules& rules, AdmitNew&& admitNew)
    {
        return fileFound(page, find(link.url, nullptr, link.internal, rules.lookup), link, rules, admitNew);
    }
    /// `fileLink` with the URL's lookup key made beforehand (by the thread that parsed the page).
    template <typename AdmitNew>
    FiledLink fileLinkUnderKey(
        KstvUrl& page, const Link& link, const CrawlLookup::Key& key, const FilingRules& rules, AdmitNew&& admitNew)
    {
        return fileFound(page, m_lookup.weHaveThisKeyAlready(key, rules.lookup), link, rules, admitNew);
    }

    /// The record already made for `url`, disregarding `ignore`; null when there is none.
    KstvUrl* find(const QString& url, const KstvUrl* ignore, bool internal, const CrawlLookup::Options& options) const
    {
        return m_lookup.weHaveThisOneAlready(url, ignore, internal, options);
    }
    /// A new record, not indexed yet.
    KstvUrl* createRecord();
    /// A new record for `link` of `page`: its scope, URL and key, the occurrence and its distance.
    KstvUrl* createLinkedRecord(KstvUrl& page, const Link& link, bool internal, const FilingRules& rules);
    /// Sets the link URL of `record` (trimmed as the rules say) and indexes it under its key.
    void setLinkUrl(KstvUrl& record, const QString& url, bool trimQuery, const CrawlLookup::Options& options);
    /// Makes `record` findable under `key`, session id cut when the rules ignore it; false when
    /// it could not be stored.
    bool index(KstvUrl* record, const QString& key, const CrawlLookup::Options& options);
    /// Joins `parent` to `target` by a new occurrence, and shortens the distance of `target` (and
    /// of the pages reached through it) when `parent` is a shorter way to it.
    KstvLinkInstance* addOccurrence(KstvUrl* parent, KstvUrl* target, const QString& linkText, const QString& rel,
        const QString& targetAttr, const QString& hreflang);

    /// Drops every record, occurrence and lookup; every pointer handed out becomes invalid.
    void clear();

private:
    template <typename AdmitNew>
    FiledLink fileFound(KstvUrl& page, KstvUrl* known, const Link& link, const FilingRules& rules, AdmitNew& admitNew);

    /// Gives `record` the distance `distance` when that is shorter, and passes the gain on to the
    /// pages it links to.
    static void shortenDistance(KstvUrl& record, std::int32_t distance);

    KstvScanStore m_records;
    CrawlLookup m_lookup;
    // Last, so that it goes first: it only points at the records.
    qbDataSource m_list;
};

template <typename AdmitNew>
ScanLinkStore::FiledLink ScanLinkStore::fileFound(
    KstvUrl& page, KstvUrl* known, const Link& link, const FilingRules& rules, AdmitNew& admitNew)
{
    if (known) {
        if (rules.limitOccurrences && known->getOnpagecount() > rules.occurrencesLimit)
            return { Filed::OverLimit, known };
        addOccurrence(&page, known, link.text, link.rel, link.targetAttr, link.hreflang);
        // The views show such a record as having more than the limit, whatever limit the window
        // shows now.
        if (rules.limitOccurrences && known->getOnpagecount() > rules.occurrencesLimit)
            known->setOccurrencesOverLimit(true);
        return { Filed::Known, known };
    }
    bool internal = link.internal;
    if (!admitNew(internal))
        return { Filed::Declined, nullptr };
    return { Filed::Created, createLinkedRecord(page, link, internal, rules) };
}
