/*
 * One object takes the place of four services, and its calls drop their arguments and return zero
 * or false at once. It has no fields, so calls need no order and no pointer handed in is kept.
 */
#pragma once

#include "services/OrphanFinderService.h"
#include "services/SeoViewService.h"
#include "services/SitemapViewService.h"
#include "services/SpellingViewService.h"

/// Stand-ins for the analysis managers a scan runs without (a headless scan before those
/// subsystems are attached): each does nothing and answers empty.
class NullScanServices final : public SeoViewService,
                               public SpellingViewService,
                               public SitemapViewService,
                               public OrphanFinderService {
public:
    // Where several bases declare the same signature, one body here overrides it for all of them.
    void clear() override { }
    void setCollection(const QList<KstvUrl*>&) override { }
    void setShortSummary(const QString&) override { }
    void updateStatusFields() override { }
    void setImagesCollection(const QList<KstvLinkInstance*>&) override { }
    void reloadData() override { }
    // Stays 0 even after setCollection() was given a list with entries.
    std::int64_t getCount() const override { return 0; }

    void setMisspelledWordDictionary(const QHash<QString, QList<KstvUrl*>>&) override { }

    void reloadAllData() override { }
    int getExcludedFromSitemapBecauseCanonical() override { return 0; }
    int getExcludedFromSitemapBecauseNoIndex() override { return 0; }

    // No call changes this answer: after cont() or stop() it is still false, as is isPaused().
    bool isRunning() const override { return false; }
    bool isPaused() const override { return false; }
    void stop() override { }
    void cont() override { }
    int numberOfRowsInTableView() const override { return 0; }
    bool settingsCheckOut() override { return false; }
};
