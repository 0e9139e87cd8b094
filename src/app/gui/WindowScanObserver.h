#pragma once

#include "crawl/ScanObserver.h"

#include <QList>
#include <QPointer>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>

#include <chrono>
#include <functional>

class QBPieChartView;
class v7MainTabView;
class WindowLinkResults;
class WindowResultTables;

/// A scan's displays in the window: the scanning pane's texts, progress and scan button, the
/// window's own progress bar (in place of a dock icon), the taskbar entry, the count line, the links
/// chart of the finished scan and the pane that follows the scan's end.
///
/// A running scan changes its figures once per answered URL, thousands of times a second, and each
/// change would repaint labels, bars and charts and send a taskbar message. While a scan runs the
/// changes are gathered and shown at most once per `batchInterval`: the first change starts an
/// interval and everything that changed within it shows at its end. A change of run state and the
/// results' arrival show what was gathered first, and outside a run every change shows at once, so
/// the figures left on screen when a scan ends or pauses are exact.
class WindowScanObserver final : public ScanObserver {
public:
    static constexpr std::chrono::milliseconds defaultBatchInterval { 250 };

    WindowScanObserver(
        v7MainTabView& tabs, QStatusBar& statusBar, std::chrono::milliseconds batchInterval = defaultBatchInterval);
    ~WindowScanObserver() override;

    /// Called after the run state reached the scan button and the scanning pane.
    void setRunStateListener(std::function<void(ScanRunState, GoAction)> listener) { m_listener = std::move(listener); }
    QProgressBar* windowProgress() const { return m_windowProgress; }
    /// The link-results pane's feeder (null detaches it).
    void setLinkResults(WindowLinkResults* results) { m_linkResults = results; }
    /// The insecure-content pane and the live view (null detaches them).
    void setResultTables(WindowResultTables* tables) { m_resultTables = tables; }
    /// The links chart of the finished scan (null detaches it).
    void setLinksPieChartView(QBPieChartView* chart);
    /// Called when a new scan is about to free the previous scan's records.
    void setResultViewsClearedListener(std::function<void()> listener) { m_resultViewsCleared = std::move(listener); }

    void runStateChanged(ScanRunState state, GoAction go) override;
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
    void setLinksPieChart(const QList<float>& percentages) override;
    void setCountFields(const QString& linksChecked, int badCount) override;
    void clearResultViews() override;
    void reloadFrontView() override;
    void reloadAllViews() override;
    void populateResultViews() override;
    void crawlHasFinished() override;
    void showPageSearchResults() override;
    void showInsecureContent() override;

    /// Shows at once whatever changes are being gathered.
    void flush();

private:
    enum Change : unsigned {
        Progress = 1u << 0,
        LinksChecked = 1u << 1,
        PagesChecked = 1u << 2,
        PieChart = 1u << 3,
        WindowProgress = 1u << 4,
        Counts = 1u << 5,
        FrontView = 1u << 6,
    };

    /// Notes a change: shown now when no scan runs, else at the end of the running interval.
    void changed(Change change);
    void show(unsigned changes);
    void intervalEnded();
    bool batching() const;

    void showWindowProgress(double fraction);
    /// The status bar: the scanning pane's links line and the bad count.
    void showCounts();

    QPointer<v7MainTabView> m_tabs;
    QPointer<QStatusBar> m_statusBar;
    QPointer<QProgressBar> m_windowProgress;
    QPointer<QBPieChartView> m_linksPieChart;
    std::function<void(ScanRunState, GoAction)> m_listener;
    WindowLinkResults* m_linkResults = nullptr;
    WindowResultTables* m_resultTables = nullptr;
    std::function<void()> m_resultViewsCleared;
    QString m_linksChecked;
    int m_badCount = 0;

    ScanRunState m_runState = ScanRunState::Idle;
    QTimer m_batchTimer;
    unsigned m_pending = 0;
    std::int64_t m_progressMaximum = 0;
    std::int64_t m_progressValue = 0;
    std::int64_t m_progressPages = 0;
    QString m_pagesChecked;
    QList<float> m_pieChart;
    double m_windowFraction = 0;
};
