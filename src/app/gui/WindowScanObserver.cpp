#include "app/gui/WindowScanObserver.h"

#include "app/gui/TaskbarProgress.h"
#include "app/gui/WindowLinkResults.h"
#include "app/gui/WindowResultTables.h"
#include "platform/Localiser.h"
#include "views/QBPieChartView.h"
#include "views/v7MainTabView.h"

#include <QProgressBar>
#include <QStatusBar>

WindowScanObserver::WindowScanObserver(v7MainTabView& tabs, QStatusBar& statusBar)
    : m_tabs(&tabs)
    , m_statusBar(&statusBar)
{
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

void WindowScanObserver::runStateChanged(ScanRunState state, const QString& goTitle)
{
    if (m_tabs) {
        m_tabs->setGoTitle(goTitle);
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
        m_listener(state, goTitle);
}

void WindowScanObserver::clearInfo()
{
    m_linksChecked.clear();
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
    if (m_tabs)
        m_tabs->updateScanningProgress(maximum, value, pages);
    if (maximum > 0)
        showWindowProgress(double(value) / double(maximum));
}

void WindowScanObserver::updateInfoLinksChecked(const QString& text)
{
    if (m_tabs)
        m_tabs->updateInfoLinksChecked(text);
    // The status bar repeats the scanning pane's count, never an older one.
    m_linksChecked = text;
    showCounts();
}

void WindowScanObserver::updateInfoPagesChecked(const QString& text)
{
    if (m_tabs)
        m_tabs->updateInfoPagesChecked(text);
}

void WindowScanObserver::setScanningPieChart(const QList<float>& percentages)
{
    if (m_tabs)
        m_tabs->scanningPieChart()->setLinkShares(percentages);
}

void WindowScanObserver::setDockProgress(int step, bool, double barFraction)
{
    showWindowProgress(barFraction >= 0 ? barFraction : step / 10.0);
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
    showCounts();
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
    if (m_resultViewsCleared)
        m_resultViewsCleared();
    if (m_linkResults)
        m_linkResults->clear();
    if (m_resultTables)
        m_resultTables->clear();
}

// Reloads come after each page while the live view is on; the pane gathers them.
void WindowScanObserver::reloadFrontView()
{
    if (m_linkResults)
        m_linkResults->reload();
}

void WindowScanObserver::reloadAllViews()
{
    if (m_linkResults)
        m_linkResults->reload();
    if (m_resultTables)
        m_resultTables->populate();
}

void WindowScanObserver::populateResultViews()
{
    if (m_linkResults)
        m_linkResults->populate();
    if (m_resultTables)
        m_resultTables->populate();
}
