/*
 * Switches the main panes, supplies the path bar's segments and opens or closes the folder view.
 * The panes, split view and callbacks are attached after construction, and those not attached are
 * skipped or replaced by a default. Folder mode itself is kept in the defaults, while the split
 * view only shows it. Opening and closing therefore change both, then tell the sites list and
 * queue a path-bar rebuild.
 */
#include "sites/KstvPaneActions.h"

#include "platform/Defaults.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "sites/KstvConfigManager.h"
#include "sites/KstvMainPanes.h"
#include "sites/KstvSitesCollection.h"
#include "sites/KstvSitesListModel.h"

#include <QMutexLocker>

#include <algorithm>

namespace {

const QString organiseKey = QStringLiteral("organiseIntoFolders");

}

KstvPaneActions::KstvPaneActions(KstvSitesListModel& list, QObject* parent)
    : QObject(parent)
    , m_list(list)
{
    connect(&m_list, &KstvSitesListModel::pathNeedsReload, this, &KstvPaneActions::refreshPath);
}

void KstvPaneActions::showSites()
{
    if (m_panes)
        m_panes->showSites();
}

void KstvPaneActions::showSettings()
{
    if (m_raiseWindow)
        m_raiseWindow();
    if (m_panes)
        m_panes->showSettings();
}

void KstvPaneActions::showResultsChoice()
{
    if (m_panes)
        m_panes->showResultsChoice();
}

void KstvPaneActions::showScanning()
{
    if (m_panes)
        m_panes->showScanning();
}

void KstvPaneActions::refreshPath()
{
    if (m_pathReloadQueued)
        return;
    // Set before queueing, so further requests return early until the queued pass runs.
    m_pathReloadQueued = true;
    MainQueue::performLater(
        [this] {
            // Cleared before the reload, so a request made during the reload queues another pass
            // instead of being lost.
            m_pathReloadQueued = false;
            if (m_reloadPath)
                m_reloadPath();
        },
        this);
}

KstvPathSegments::State KstvPaneActions::pathState() const
{
    // With no panes attached the sites pane is assumed; attached panes that show nothing yet pass
    // on an empty pane instead.
    return KstvPathSegments::windowState(m_list, m_panes ? m_panes->tabInView() : MainPane::Sites,
        m_finishAction ? m_finishAction() : FinishAction::PlainScan);
}

QList<int> KstvPaneActions::getSegmentNames() const { return KstvPathSegments::numbers(pathState()); }

int KstvPaneActions::numberOfSegments() const { return int(getSegmentNames().size()); }

KstvPathSegments::Segment KstvPaneActions::segmentAtIndex(int index) const
{
    // One state serves both the numbers and the segment, so the index and the content cannot
    // disagree.
    const KstvPathSegments::State state = pathState();
    const QList<int> numbers = KstvPathSegments::numbers(state);
    if (index < 0 || index >= numbers.size())
        return {};
    return KstvPathSegments::segment(numbers.at(index), state);
}

bool KstvPaneActions::folderMode() const { return m_list.manager().defaults().boolean(organiseKey); }

void KstvPaneActions::setFolderMode(bool on)
{
    // The collection's lock is held while the switch is written.
    QMutexLocker locker(&m_list.manager().collection().lock());
    m_list.manager().defaults().set(organiseKey, on);
}

int KstvPaneActions::clampedLeftWidth(int wanted, int totalWidth)
{
    // A narrow window would put the maximum below the minimum; the minimum wins then.
    const int maximum = std::max(minimumFolderViewWidth, totalWidth - minimumSitesListWidth);
    // With a total of 1200 the maximum is 1200 - 770 = 430, so a wanted 500 becomes 430. With 900
    // the difference is 130, the maximum is raised to 192, and the result is 192; std::clamp needs
    // its lower limit not to exceed the upper.
    return std::clamp(wanted, minimumFolderViewWidth, maximum);
}

void KstvPaneActions::closeSteps()
{
    if (m_split) {
        // The width is read before hiding, because it is 0 afterwards; an already hidden part
        // keeps the earlier remembered width.
        if (!m_split->isLeftHidden() && m_split->leftWidth() > 0)
            m_lastLeftWidth = m_split->leftWidth();
        m_split->setLeftHidden(true);
    }
    setFolderMode(false);
    listChanged();
}

void KstvPaneActions::listChanged()
{
    m_list.websitesListHasChanged();
    refreshPath();
}

void KstvPaneActions::closeFolderView(KstvFolderViewRequest request)
{
    // Only a control is stopped here; a request from code repeats the closing steps even when
    // folder mode is already off.
    if (request == KstvFolderViewRequest::FromControl && !folderMode()) {
        Log::line(1, QStringLiteral("folderview is already closed"));
        return;
    }
    Log::line(1, QStringLiteral("hiding SubiewLeft"));
    m_list.manager().synchronise();
    closeSteps();
}

void KstvPaneActions::forceFolderViewClosed()
{
    Log::line(1, QStringLiteral("forcing SubiewLeft closed"));
    closeSteps();
}

void KstvPaneActions::openFolderView()
{
    if (folderMode())
        return;
    m_list.manager().synchronise();
    const int wanted = m_lastLeftWidth > 0 ? m_lastLeftWidth : defaultFolderViewWidth;
    if (m_split) {
        // The part is shown before its width is set, since a hidden part has no width to place.
        m_split->setLeftHidden(false);
        m_split->setLeftWidth(clampedLeftWidth(wanted, m_split->totalWidth()));
    }
    setFolderMode(true);
    // The folder of the current site opens, so the site stays current.
    if (m_split && m_split->selectedFolderRow() < 0) {
        // A negative row, when no folder is found for the current site, falls back to the first
        // row.
        m_split->selectFolderRow(std::max(m_list.folderRowOfCurrentSite(), 0));
    }
    listChanged();
}

void KstvPaneActions::hideLeftSubView()
{
    if (m_split)
        m_split->setLeftHidden(true);
}

void KstvPaneActions::showLeftSubView()
{
    if (!m_split)
        return;
    m_split->setLeftHidden(false);
    // While no width has been remembered, the 0 is clamped up to 192, not to the 250 that opening
    // uses.
    m_split->setLeftWidth(clampedLeftWidth(m_lastLeftWidth, m_split->totalWidth()));
}

bool KstvPaneActions::shouldHideDivider() const { return m_split && m_split->isLeftHidden(); }

#include "moc_KstvPaneActions.cpp"
