#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

class KstvUrl;

/// What the crawl asks of the SEO engine that checks each crawled page during a scan.
class SeoEngineService {
public:
    virtual ~SeoEngineService() = default;

    /// Adds the page once (keyed by its actual link URL) and runs the SEO checks on it.
    virtual void add(KstvUrl* page) = 0;
    /// Empties the page collection, the duplicate caches, the misspelled words, the image list
    /// and the problem counters.
    virtual void clear() = 0;
    virtual void addWordsForLCurl(const QSet<QString>& misspelled, KstvUrl* page) = 0;
    virtual void incMixedContent() = 0;
    virtual void updateScanningRadarChart() = 0;
    /// Shows the pages-checked text.
    virtual void incNumberDone() = 0;
    /// Internal HTML pages, one per actual URL.
    virtual QList<KstvUrl*> getCollection() const = 0;
    virtual QString getShortSummary() const = 0;
    virtual QList<KstvUrl*> getImageCollection() const = 0;
    virtual QHash<QString, QList<KstvUrl*>> getMisspelledWordDictionary() const = 0;
    /// Title to pages, leaving out pages whose canonical names another URL.
    virtual QHash<QString, QList<KstvUrl*>> getDuplicates() = 0;
    virtual QHash<QString, QList<KstvUrl*>> getDuplicateTitles() = 0;
    virtual QHash<QString, QList<KstvUrl*>> getDuplicateDescriptions() = 0;
};
