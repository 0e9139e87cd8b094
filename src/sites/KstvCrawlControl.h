#pragma once

#include "model/FinishAction.h"

#include <QString>

/// The crawl controller of a site window as the site manager sees it. The sites library cannot
/// link the crawl, so the window adapts its controller to this.
class KstvCrawlControl {
public:
    virtual ~KstvCrawlControl() = default;

    /// A scan is running (the Go button reads "Pause").
    virtual bool isScanning() const = 0;
    virtual bool isPaused() const = 0;
    virtual FinishAction actionWhenFinished() const = 0;
    virtual void setActionWhenFinished(FinishAction action) = 0;
    /// A new scan of the current site for that finish action.
    virtual void startNewScan(FinishAction action) = 0;
    /// The paused scan carries on.
    virtual void continueScan() = 0;
    /// Discards the scan in memory.
    virtual void clear() = 0;
    /// The scan in memory belongs to the site and holds links.
    virtual bool dataAvailableForLinks(const QString& siteId) const = 0;
    /// The site's autosaved scan data file exists.
    virtual bool dataOnDiscForSiteId(const QString& siteId) const = 0;
    /// Loads the site's autosaved scan data, when there is some.
    virtual void loadDataIfAvailableForSiteID(const QString& siteId) = 0;
    /// Runs that end-of-scan action on the scan in memory.
    virtual void takeAction(FinishAction action) = 0;
    /// The orphan-check server details are usable (the orphan finder shows its own alerts).
    virtual bool orphanFtpDetailsCheckOut() = 0;
    /// Opens the robot-eye viewer on the current site's starting URL.
    virtual void beginPlainify() = 0;
    /// Opens a page-speed window.
    virtual void showPageWeight() = 0;
};
