#pragma once

#include "crawl/OrphanFinderService.h"
#include "crawl/SeoEngineService.h"
#include "crawl/SeoViewService.h"
#include "crawl/SitemapViewService.h"
#include "crawl/SpellingViewService.h"

/// Stand-ins for the analysis managers a scan runs without (a headless scan before those
/// subsystems are attached): each does nothing and answers empty.
class NullScanServices final : public SeoEngineService,
                               public SeoViewService,
                               public SpellingViewService,
                               public SitemapViewService,
                               public OrphanFinderService {
public:
    void add(KstvUrl*) override { }
    void clear() override { }
    void addWordsForLCurl(const QSet<QString>&, KstvUrl*) override { }
    void incMixedContent() override { }
    void updateScanningRadarChart() override { }
    void incNumberDone() override { }
    QList<KstvUrl*> getCollection() const override { return {}; }
    QString getShortSummary() const override { return {}; }
    QList<KstvUrl*> getImageCollection() const override { return {}; }
    QHash<QString, QList<KstvUrl*>> getMisspelledWordDictionary() const override { return {}; }
    QHash<QString, QList<KstvUrl*>> getDuplicates() override { return {}; }
    QHash<QString, QList<KstvUrl*>> getDuplicateTitles() override { return {}; }
    QHash<QString, QList<KstvUrl*>> getDuplicateDescriptions() override { return {}; }

    void setCollection(const QList<KstvUrl*>&) override { }
    void setShortSummary(const QString&) override { }
    void updateStatusFields() override { }
    void setImagesCollection(const QList<KstvUrl*>&) override { }
    void reloadData() override { }
    std::int64_t getCount() const override { return 0; }

    void setMisspelledWordDictionary(const QHash<QString, QList<KstvUrl*>>&) override { }

    void reloadAllData() override { }
    int getExcludedFromSitemapBecauseCanonical() override { return 0; }
    int getExcludedFromSitemapBecauseNoIndex() override { return 0; }

    bool isRunning() const override { return false; }
    bool isPaused() const override { return false; }
    void stop() override { }
    void cont() override { }
    int numberOfRowsInTableView() const override { return 0; }
    bool settingsCheckOut() override { return false; }
};
