#include "app/gui/WindowScanObserver.h"

#include "app/gui/TaskbarProgress.h"
#include "app/gui/WindowLinkResults.h"
#include "app/gui/WindowResultTables.h"
#include "platform/Localiser.h"
#include "views/QBPieChartView.h"
#include "views/v7MainTabView.h"

#include <QProgressBar>
#include <QStatusBar>

WindowScanObserver::WindowScanObserver(
    v7MainTabView& tabs, QStatusBar& statusBar, std::chrono::milliseconds batchInterval)
    : m_tabs(&tabs)
    , m_statusBar(&statusBar)
{
    m_batchTimer.setSingleShot(true);
    m_batchTimer.setInterval(batchInterval);
    m_batchTimer.callOnTimeout([this] { intervalEnded(); });
    m_windowProgress = new QProgressBar(&statusBar);
    m_windowProgress->setObjectName(QStringLiteral("windowProgress"));
    m_windowProgress->setRange(0, 1000);
    m_windowProgress->setTextVisible(false);
    m_windowProgress->setMaximumWidth(160);
    m_windowProgress->hide();
    statusBar.addPermanentWidget(m_windowProgress);
}

WindowScanObserver::~WindowScanObserver()
{
    if (m_windowProgress && m_windowProgress->isVisible())
        TaskbarProgress::show(-1);
}

bool WindowScanObserver::batching() const
{
    return m_runState == ScanRunState::Starting || m_runState == ScanRunState::Running
        || m_runState == ScanRunState::Rechecking;
}

void WindowScanObserver::changed(Change change)
{
    m_pending |= change;
    if (!batching()) {
        flush();
        return;
    }
    if (!m_batchTimer.isActive())
        m_batchTimer.start();
}

void WindowScanObserver::intervalEnded() { flush(); }

void WindowScanObserver::flush()
{
    const unsigned changes = m_pending;
    m_pending = 0;
    if (changes != 0)
        show(changes);
}

void WindowScanObserver::show(unsigned changes)
{
    if (changes & Progress) {
        if (m_tabs)
            m_tabs->updateScanningProgress(m_progressMaximum, m_progressValue, m_progressPages);
    }
    if ((changes & LinksChecked) && m_tabs)
        m_tabs->updateInfoLinksChecked(m_linksChecked);
    if ((changes & PagesChecked) && m_tabs)
        m_tabs->updateInfoPagesChecked(m_pagesChecked);
    if ((changes & PieChart) && m_tabs)
        m_tabs->scanningPieChart()->setLinkShares(m_pieChart);
    if (changes & WindowProgress)
        showWindowProgress(m_windowFraction);
    if (changes & (LinksChecked | Counts))
        showCounts();
    if ((changes & FrontView) && m_linkResults)
        m_linkResults->reload();
}

void WindowScanObserver::runStateChanged(ScanRunState state, GoAction go)
{
    // The figures gathered belong to the state being left.
    flush();
    m_runState = state;
    if (m_tabs) {
        m_tabs->setGoAction(go);
        // The operation line says where the scan stands once it no longer moves.
        if (state == ScanRunState::Paused)
            m_tabs->updateInfoOperation(localised(QStringLiteral("Scan paused")));
        else if (state == ScanRunState::Running)
            m_tabs->updateInfoOperation(localised(QStringLiteral("Scanning site...")));
        else if (state == ScanRunState::Finished)
            m_tabs->updateInfoOperation(localised(QStringLiteral("Scan finished")));
        else if (state == ScanRunState::Failed)
            m_tabs->updateInfoOperation(localised(QStringLiteral("The scan could not start")));
    }
    if (state == ScanRunState::Finished || state == ScanRunState::Idle || state == ScanRunState::Failed)
        restoreDockIcon();
    if (m_listener)
        m_listener(state, go);
}

void WindowScanObserver::clearInfo()
{
    // Figures of the scan before are not shown over the cleared pane.
    m_pending &= FrontView;
    m_linksChecked.clear();
    m_pagesChecked.clear();
    m_badCount = 0;
    if (m_tabs)
        m_tabs->clearInfo();
    if (m_statusBar)
        m_statusBar->clearMessage();
}

void WindowScanObserver::setLimitCrawl(const QString& folder)
{
    if (m_tabs)
        m_tabs->setLimitCrawl(folder);
}

void WindowScanObserver::setSinglePageMode(bool on)
{
    if (m_tabs)
        m_tabs->setSinglePageMode(on);
}

void WindowScanObserver::crawlDidntGetOffGround()
{
    // The heading said "Scanning site..." from the start's clearing; no scan is running.
    if (m_tabs)
        m_tabs->updateInfoOperation(localised(QStringLiteral("Scan not started")));
    restoreDockIcon();
}

void WindowScanObserver::updateScanningProgress(std::int64_t maximum, std::int64_t value, std::int64_t pages)
{
    m_progressMaximum = maximum;
    m_progressValue = value;
    m_progressPages = pages;
    if (maximum > 0) {
        m_windowFraction = double(value) / double(maximum);
        changed(Change(Progress | WindowProgress));
        return;
    }
    changed(Progress);
}

void WindowScanObserver::updateInfoLinksChecked(const QString& text)
{
    // The status bar repeats the scanning pane's count, never an older one.
    m_linksChecked = text;
    changed(LinksChecked);
}

void WindowScanObserver::updateInfoPagesChecked(const QString& text)
{
    m_pagesChecked = text;
    changed(PagesChecked);
}

void WindowScanObserver::setScanningPieChart(const QList<float>& percentages)
{
    m_pieChart = percentages;
    changed(PieChart);
}

void WindowScanObserver::setDockProgress(int step, bool, double barFraction)
{
    m_windowFraction = barFraction >= 0 ? barFraction : step / 10.0;
    changed(WindowProgress);
}

void WindowScanObserver::showWindowProgress(double fraction)
{
    if (!m_windowProgress)
        return;
    m_windowProgress->setValue(int(std::clamp(fraction, 0.0, 1.0) * 1000));
    m_windowProgress->show();
    TaskbarProgress::show(fraction);
}

void WindowScanObserver::restoreDockIcon()
{
    // A fraction still gathered would show the bar again.
    m_pending &= ~unsigned(WindowProgress);
    if (m_windowProgress && m_windowProgress->isVisible()) {
        m_windowProgress->hide();
        TaskbarProgress::show(-1);
    }
}

void WindowScanObserver::setCountFields(const QString& linksChecked, int badCount)
{
    // The links part follows the scanning pane's line, which is newer than this one or as new.
    if (m_linksChecked.isEmpty())
        m_linksChecked = linksChecked;
    m_badCount = badCount;
    changed(Counts);
}

void WindowScanObserver::showCounts()
{
    if (!m_statusBar || m_linksChecked.isEmpty())
        return;
    m_statusBar->showMessage(QStringLiteral("%1, %2 %3")
                                 .arg(m_linksChecked)
                                 .arg(m_badCount)
                                 .arg(localised(QStringLiteral("bad"), Localiser::kestrovanTable)));
}

void WindowScanObserver::clearResultViews()
{
    m_pending &= ~unsigned(FrontView);
    if (m_resultViewsCleared)
        m_resultViewsCleared();
    if (m_linkResults)
        m_linkResults->clear();
    if (m_resultTables)
        m_resultTables->clear();
}

void WindowScanObserver::reloadFrontView() { changed(FrontView); }

void WindowScanObserver::reloadAllViews()
{
    m_pending &= ~unsigned(FrontView);
    flush();
    if (m_linkResults)
        m_linkResults->reload();
    if (m_resultTables)
        m_resultTables->populate();
}

void WindowScanObserver::populateResultViews()
{
    m_pending &= ~unsigned(FrontView);
    flush();
    if (m_linkResults)
        m_linkResults->populate();
    if (m_resultTables)
        m_resultTables->populate();
}

void WindowScanObserver::setLinksPieChartView(QBPieChartView* chart) { m_linksPieChart = chart; }

void WindowScanObserver::setLinksPieChart(const QList<float>& percentages)
{
    // Drawn once at the end of a scan (or its start, empty), never per URL: no gathering.
    if (m_linksPieChart)
        m_linksPieChart->setLinkShares(percentages);
}

// At once, not from a later pass of the main loop: by the time anyone sees the scan finished the
// window shows what follows it, and a new scan started meanwhile can never be paused by a switch
// meant for the one before.
void WindowScanObserver::crawlHasFinished()
{
    if (m_tabs)
        m_tabs->crawlHasFinished();
}

void WindowScanObserver::showPageSearchResults()
{
    if (m_tabs)
        m_tabs->showResultsSitemap();
}

void WindowScanObserver::showInsecureContent()
{
    if (m_resultTables)
        m_resultTables->populate();
    if (m_tabs)
        m_tabs->showResultsRogue();
}
