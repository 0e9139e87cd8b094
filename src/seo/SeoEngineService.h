#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>
#include <optional>

class KstvLinkInstance;
class KstvUrl;

/// A misspelled word (exactly as the page parser returned it) to the pages it was found on, in
/// the order the pages were reported.
using MisspelledWordDictionary = QHash<QString, QList<KstvUrl*>>;

/// What the crawl asks of the SEO engine that checks each crawled page during a scan.
class SeoEngineService {
public:
    virtual ~SeoEngineService() = default;

    /// Adds the page once (keyed by its actual link URL) and runs the SEO checks on it.
    virtual void add(KstvUrl* page) = 0;
    /// The page's links are all recorded (its link walk is over): its link count is checked now,
    /// since a page is offered before its links are walked.
    virtual void linksWereWalked(KstvUrl* /*page*/) { }
    /// Empties the page collection, the duplicate caches, the misspelled words, the image list
    /// and the problem counters.
    virtual void clear() = 0;
    virtual void addWordsForLCurl(const QSet<QString>& misspelled, KstvUrl* page) = 0;
    virtual void incMixedContent() = 0;
    virtual void updateScanningRadarChart() = 0;
    /// Shows the pages-checked text.
    virtual void incNumberDone() = 0;
    /// The pages accepted, in order of acceptance (one per actual URL).
    virtual QList<KstvUrl*> getCollection() const = 0;
    virtual std::int64_t getTotalPageCount() const { return getCollection().size(); }
    /// The short summary; it also rebuilds the image list.
    virtual QString getShortSummary() = 0;
    /// The image occurrences with an alt-text marker, as the last summary listed them.
    virtual QList<KstvLinkInstance*> getImageCollection() const = 0;
    /// Nothing until spelling reported a page since the last clear.
    virtual std::optional<MisspelledWordDictionary> getMisspelledWordDictionary() const = 0;
    /// Title to pages, leaving out pages whose canonical names another URL.
    virtual QHash<QString, QList<KstvUrl*>> getDuplicates() = 0;
    virtual QHash<QString, QList<KstvUrl*>> getDuplicateTitles() = 0;
    virtual QHash<QString, QList<KstvUrl*>> getDuplicateDescriptions() = 0;
};
