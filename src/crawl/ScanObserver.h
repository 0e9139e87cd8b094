#pragma once

#include "crawl/ScanRunState.h"

#include <QList>
#include <QString>

#include <cstdint>

/// The displays a scan drives: run-state controls, the scanning pane's texts and progress, the
/// pie chart, the dock icon, the count fields and the result views. This base is the headless
/// form: every call does nothing.
///
/// A running scan calls the progress, count, chart and front-view members once per answered URL,
/// thousands of times a second; an observer that draws gathers them and shows the latest a few
/// times a second, and shows what it gathered before it acts on a change of run state.
class ScanObserver {
public:
    virtual ~ScanObserver() = default;

    /// The run state changed; `go` is what the Go button does now.
    virtual void runStateChanged(ScanRunState, GoAction /*go*/) { }

    // Scanning pane.
    virtual void clearInfo() { }
    /// The "Limiting scan to directory:" line; an empty folder empties it.
    virtual void setLimitCrawl(const QString& /*folder*/) { }
    virtual void setSinglePageMode(bool) { }
    virtual void crawlHasPaused() { }
    virtual void crawlHasContinued() { }
    virtual void crawlDidntGetOffGround() { }
    virtual void updateScanningProgress(std::int64_t /*maximum*/, std::int64_t /*value*/, std::int64_t /*pages*/) { }
    virtual void updateInfoLinksChecked(const QString&) { }
    /// The SEO engine's pages-checked text.
    virtual void updateInfoPagesChecked(const QString&) { }

    // Charts and dock icon.
    /// Bad, dubious and other shares in percent; an empty list clears the chart.
    virtual void setScanningPieChart(const QList<float>& /*percentages*/) { }
    /// Dock progress frame 0..10; `barFraction` below 0 draws no bar; `animated` picks the frame
    /// image rather than the application icon.
    virtual void setDockProgress(int /*step*/, bool /*animated*/, double /*barFraction*/) { }
    virtual void restoreDockIcon() { }
    /// The links chart of the finished scan: bad, dubious and other shares in percent; an empty
    /// list clears it.
    virtual void setLinksPieChart(const QList<float>& /*percentages*/) { }

    // Count fields of the scan window.
    virtual void setCountFields(const QString& /*linksChecked*/, int /*badCount*/) { }
    /// The sitemap info line; the info button shows when `showButton`.
    virtual void setSitemapInfo(const QString& /*text*/, bool /*showButton*/) { }

    // Result views.
    virtual void clearResultViews() { }
    virtual void reloadFrontView() { }
    virtual void reloadAllViews() { }
    /// The finished (or paused) scan's collections go to the views.
    virtual void populateResultViews() { }

    // The panes that follow the end of a scan (`FinishActionStep`).
    /// A plain scan, or one with end-of-scan actions, ended: the results choice follows.
    virtual void crawlHasFinished() { }
    /// A page search ended: the pages found follow.
    virtual void showPageSearchResults() { }
    /// The person asked to see the http links of an https site: the insecure content follows.
    virtual void showInsecureContent() { }
};
