/*
 * Copies the request part out of the settings snapshot, which must not be null.
 */
#include "crawl/SchedulerHost.h"

#include "sites/ScanSettings.h"

RequestSettings SchedulerHost::requestSettings() const { return *settings(); }
