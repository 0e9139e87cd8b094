#pragma once

#include "views/inspectors/KstvInspectors.h"

class CrawlEngine;
class KstvUrl;
class ZozoRidazavHub;

/// The inspectors' services as a site window's crawl controller answers them: marking as fixed
/// and rechecks update the scan's bad list and count and redraw the result views; the next bad
/// link is looked up in the scan's collection. The controller and engine must outlive the
/// inspectors.
class KstvHubInspectorServices {
public:
    static KstvInspectors::Services make(ZozoRidazavHub& hub, CrawlEngine& engine);

    /// Sets the record's bad flag from its status as the crawl decides it (a 2xx status is good)
    /// and keeps the scan's bad count in step; answers whether the flag changed.
    static bool rederiveBadFlag(ZozoRidazavHub& hub, KstvUrl& record);
};
