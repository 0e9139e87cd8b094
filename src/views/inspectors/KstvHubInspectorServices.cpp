/*
 * Connects the inspectors to the crawl controller and engine through callbacks that hold
 * references to both. Settings, records and the bad-link list are fetched when a callback runs, so
 * the inspectors follow the controller's current state. Callbacks that change a record ask for the
 * views to be reloaded last, after the change is in place.
 */
#include "views/inspectors/KstvHubInspectorServices.h"

#include "crawl/CrawlEngine.h"
#include "crawl/ZozoRidazavHub.h"
#include "model/KstvUrl.h"
#include "model/ModelSettings.h"
#include "sites/ScanSettings.h"
#include "views/inspectors/core/KstvBadLinkWalk.h"

#include <algorithm>

bool KstvHubInspectorServices::rederiveBadFlag(ZozoRidazavHub& hub, KstvUrl& record)
{
    // The scan's own settings decide, as they did when the crawl counted the record.
    const std::shared_ptr<const ScanSettings> settings = hub.settingsSnapshot();
    // Without scan settings the user defaults decide.
    const ModelSettings model = settings ? settings->modelSettings() : ModelSettings::fromDefaults(hub.defaults());
    const bool bad = !record.shouldBeMemberOfBadCollection(model);
    // An unchanged flag must leave the count alone, or repeated rechecks of one record would keep
    // shifting it.
    if (bad == record.isInBadCollection())
        return false;
    record.setIsInBadCollection(bad);
    ProgressCounters& progress = hub.progress();
    // The count moves by one and stops at zero: clearing a flag at 0 gives max(0, -1) = 0.
    progress.setBadCollectionCount(std::max(0, progress.badCollectionCount() + (bad ? 1 : -1)));
    hub.state().dataEdited = true;
    return true;
}

KstvInspectors::Services KstvHubInspectorServices::make(ZozoRidazavHub& hub, CrawlEngine& engine)
{
    KstvInspectors::Services services;
    services.defaults = &hub.defaults();
    services.scanSettings = [&hub] { return hub.settingsSnapshot(); };
    services.checkListener = &hub;
    // The list is kept on the page from the first time it is shown.
    services.duplicates
        = [&hub](KstvUrl* page) { return page->getUrlsWithDuplicatesRefresh(hub.recordLookups(), false); };
    services.markAsFixed = [&hub, &engine](KstvUrl* record) {
        engine.rechecks().markThisUrlAsFixed(record);
        hub.publisher().reloadAllData();
    };
    services.recheckAnswered = [&hub](KstvUrl* record) {
        if (!record)
            return;
        // The flag and count come first, so the redraws below show the new values.
        rederiveBadFlag(hub, *record);
        hub.publisher().updateV7CountFields();
        hub.publisher().reloadAllData();
    };
    services.nextBadAfter
        = [&hub](const KstvUrl* current) { return KstvBadLinkWalk::nextBadAfter(hub.list(), current); };
    return services;
}
