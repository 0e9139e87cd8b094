#pragma once

#include "crawl/HubPageProcessing.h"
#include "crawl/HubRecheckHost.h"
#include "crawl/HubScanFinishHost.h"
#include "crawl/HubSchedulerHost.h"
#include "crawl/RecheckQueue.h"
#include "crawl/RequestScheduler.h"
#include "crawl/ScanFinisher.h"

#include <functional>

class ZozoRidazavHub;

/// The running crawl of one controller: request scheduling, page processing and the end of the
/// scan, connected to each other and attached to the controller as its hooks.
///
/// The controller must outlive the engine; the engine detaches itself when it goes.
class CrawlEngine final {
public:
    /// `liveView` answers whether the live view is shown and `reload` reloads it (both optional).
    explicit CrawlEngine(ZozoRidazavHub& hub, std::function<bool()> liveView = {}, std::function<void()> reload = {});
    ~CrawlEngine();
    CrawlEngine(const CrawlEngine&) = delete;
    CrawlEngine& operator=(const CrawlEngine&) = delete;

    RequestScheduler& scheduler() { return m_scheduler; }
    HubPageProcessing& pageProcessing() { return m_pageProcessing; }
    ScanFinisher& finisher() { return m_finisher; }
    /// Rechecks of bad or chosen records, and marking records as fixed.
    RecheckQueue& rechecks() { return m_rechecks; }

private:
    // In construction order: each member only keeps references to those above it, apart from the
    // retry and end-of-scan calls, which reach members below through `this` once the scan runs.
    ZozoRidazavHub& m_hub;
    HubPageProcessing m_pageProcessing;
    HubSchedulerHost m_schedulerHost;
    RequestScheduler m_scheduler;
    HubScanFinishHost m_finishHost;
    ScanFinisher m_finisher;
    HubRecheckHost m_recheckHost;
    RecheckQueue m_rechecks;
};
