#include "crawl/SchedulerHost.h"

#include "sites/ScanSettings.h"

RequestSettings SchedulerHost::requestSettings() const { return RequestSettings::from(*settings()); }
