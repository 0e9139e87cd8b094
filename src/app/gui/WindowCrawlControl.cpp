/*
 * Stands between the window and the scan hub and adds the id of the site that the scan in memory
 * belongs to. startNewScan records the id, clear empties it, and pausedScanBelongsElsewhere
 * compares it with the current site. isPaused, goAction, go and continueScan depend on that
 * comparison, so another site's paused scan is not reported as paused and cannot be continued from
 * here.
 */
#include "app/gui/WindowCrawlControl.h"

#include "crawl/ZozoRidazavHub.h"
#include "platform/AppPaths.h"
#include "platform/Log.h"
#include "sites/KstvConfigManager.h"

#include <QDir>
#include <QFileInfo>

WindowCrawlControl::WindowCrawlControl(ZozoRidazavHub& hub, KstvConfigManager& manager)
    : m_hub(hub)
    , m_manager(manager)
{
}

bool WindowCrawlControl::isScanning() const { return m_hub.goAction() == GoAction::Pause; }
bool WindowCrawlControl::isPaused() const { return m_hub.isPaused() && !pausedScanBelongsElsewhere(); }
FinishAction WindowCrawlControl::actionWhenFinished() const { return m_hub.actionWhenFinished(); }
void WindowCrawlControl::setActionWhenFinished(FinishAction action) { m_hub.setActionWhenFinished(action); }

void WindowCrawlControl::startNewScan(FinishAction action)
{
    // The crawl reads the form as it is now: it goes back into the site first, and the user
    // defaults the page parser reads follow it.
    m_manager.prepareForScan();
    // The owner is recorded before the hub starts, so whatever the start sets off already finds
    // the new site's id.
    m_scannedSiteId = m_manager.getIDForCurrentSite();
    m_manager.setScannedSiteId(m_scannedSiteId);
    m_hub.startScan(action);
}

void WindowCrawlControl::go(FinishAction action)
{
    // A paused scan continues only while its own site is current; with another site selected
    // the button starts that site's scan.
    if (goAction() != GoAction::Start) {
        m_hub.go(action);
        return;
    }
    startNewScan(action);
}

// Only a scan the hub would continue counts, so a running scan can still be paused while another
// site is selected. With a scan of site A paused and B selected, goAction answers Start; back on A
// it answers Continue.
bool WindowCrawlControl::pausedScanBelongsElsewhere() const
{
    return m_hub.goAction() == GoAction::Continue && m_manager.getIDForCurrentSite() != m_scannedSiteId;
}

GoAction WindowCrawlControl::goAction() const
{
    return pausedScanBelongsElsewhere() ? GoAction::Start : m_hub.goAction();
}

void WindowCrawlControl::continueScan()
{
    if (pausedScanBelongsElsewhere())
        return;
    m_hub.continueCrawl();
}

void WindowCrawlControl::clear()
{
    m_hub.clear();
    m_scannedSiteId.clear();
}

bool WindowCrawlControl::dataAvailableForLinks(const QString& siteId) const
{
    // Before a first scan the stored id is empty and would equal an empty siteId, hence the first
    // test.
    return !siteId.isEmpty() && siteId == m_scannedSiteId && m_hub.getCount() > 0;
}

bool WindowCrawlControl::dataOnDiscForSiteId(const QString& siteId) const
{
    if (siteId.isEmpty())
        return false;
    // Only the file's presence is checked, not its content: id "42" looks for 42.plist in the
    // autosave folder.
    const QString file
        = QDir(AppPaths::subfolder(AppPaths::Subfolder::AutosaveV8)).filePath(siteId + QStringLiteral(".plist"));
    return QFileInfo::exists(file);
}

void WindowCrawlControl::loadDataIfAvailableForSiteID(const QString& siteId)
{
    if (dataOnDiscForSiteId(siteId))
        Log::line(1, QStringLiteral("saved scan data of %1 cannot be loaded by this version").arg(siteId));
}

void WindowCrawlControl::takeAction(FinishAction action)
{
    Log::line(1, QStringLiteral("finish action %1 is not available in this version").arg(finishActionCode(action)));
}

bool WindowCrawlControl::orphanFtpDetailsCheckOut() { return m_hub.orphanFtpDetailsCheckOut(); }

void WindowCrawlControl::beginPlainify()
{
    Log::line(1, QStringLiteral("the page viewer is not available in this version"));
}

void WindowCrawlControl::showPageWeight()
{
    Log::line(1, QStringLiteral("the page-speed test is not available in this version"));
}
