#pragma once

#include "crawl/ScanObserver.h"

#include <QPointer>
#include <QProgressBar>
#include <QStatusBar>

#include <functional>

class v7MainTabView;
class WindowLinkResults;
class WindowResultTables;

/// A scan's displays in the window: the scanning pane's texts, progress and scan button, the
/// window's own progress bar (in place of a dock icon), the taskbar entry and the count line.
class WindowScanObserver final : public ScanObserver {
public:
    WindowScanObserver(v7MainTabView& tabs, QStatusBar& statusBar);
    ~WindowScanObserver() override;

    /// Called after the run state reached the scan button and the scanning pane.
    void setRunStateListener(std::function<void(ScanRunState, const QString&)> listener)
    {
        m_listener = std::move(listener);
    }
    QProgressBar* windowProgress() const { return m_windowProgress; }
    /// The link-results pane's feeder (null detaches it).
    void setLinkResults(WindowLinkResults* results) { m_linkResults = results; }
    /// The insecure-content pane and the live view (null detaches them).
    void setResultTables(WindowResultTables* tables) { m_resultTables = tables; }
    /// Called when a new scan is about to free the previous scan's records.
    void setResultViewsClearedListener(std::function<void()> listener) { m_resultViewsCleared = std::move(listener); }

    void runStateChanged(ScanRunState state, const QString& goTitle) override;
    void clearInfo() override;
    void setLimitCrawl(const QString& folder) override;
    void setSinglePageMode(bool on) override;
    void crawlDidntGetOffGround() override;
    void updateScanningProgress(std::int64_t maximum, std::int64_t value, std::int64_t pages) override;
    void updateInfoLinksChecked(const QString& text) override;
    void updateInfoPagesChecked(const QString& text) override;
    void setScanningPieChart(const QList<float>& percentages) override;
    void setDockProgress(int step, bool animated, double barFraction) override;
    void restoreDockIcon() override;
    void setCountFields(const QString& linksChecked, int badCount) override;
    void clearResultViews() override;
    void reloadFrontView() override;
    void reloadAllViews() override;
    void populateResultViews() override;

private:
    void showWindowProgress(double fraction);
    /// The status bar: the scanning pane's links line and the bad count.
    void showCounts();

    QPointer<v7MainTabView> m_tabs;
    QPointer<QStatusBar> m_statusBar;
    QPointer<QProgressBar> m_windowProgress;
    std::function<void(ScanRunState, const QString&)> m_listener;
    WindowLinkResults* m_linkResults = nullptr;
    WindowResultTables* m_resultTables = nullptr;
    std::function<void()> m_resultViewsCleared;
    QString m_linksChecked;
    int m_badCount = 0;
};
