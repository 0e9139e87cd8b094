/*
 * Gives the end-of-scan watch what it needs to decide that a scan is over, and carries out the
 * steps that follow. Counts, settings and the run state come from the controller; queued work and
 * requests come from the scheduler. Screen updates leave through the observer or the publisher,
 * questions through the ScanUi. The insecure-links question has to be asked before the finish
 * action is chosen, since its answer can replace that action.
 */
#include "crawl/HubScanFinishHost.h"

#include "crawl/CrawlSite.h"
#include "crawl/FinishActionStep.h"
#include "crawl/RequestScheduler.h"
#include "crawl/ScanObserver.h"
#include "crawl/ScanUi.h"
#include "crawl/ZozoRidazavHub.h"
#include "platform/Defaults.h"
#include "platform/Log.h"
#include "platform/UrlRequest.h"
#include "sites/ScanSettings.h"

HubScanFinishHost::HubScanFinishHost(ZozoRidazavHub& hub, RequestScheduler& scheduler)
    : m_hub(hub)
    , m_scheduler(scheduler)
{
}

ScanState& HubScanFinishHost::scanState() { return m_hub.state(); }

ScanRunState HubScanFinishHost::runState() const { return m_hub.runState(); }

const ScanSettings& HubScanFinishHost::settings() const { return m_hub.settings(); }

std::int64_t HubScanFinishHost::collectionSize() const { return m_hub.getCount(); }

KstvUrl* HubScanFinishHost::urlAt(std::int64_t index) const { return m_hub.urlAt(index); }

std::uint64_t HubScanFinishHost::numberDone() const { return m_hub.progress().numberDone(); }

void HubScanFinishHost::setNumberDone(std::uint64_t done) { m_hub.progress().setNumberDone(done); }

void HubScanFinishHost::incNumberDone(KstvUrl* record) { m_hub.incNumberDone(record); }

int HubScanFinishHost::queuedRecords() const
{
    // A page still being parsed may add links: the scan cannot end before it is filed.
    return m_scheduler.queuedRecords() + m_scheduler.pendingPages();
}

// Taken from the scan's settings, not from the live ones that requestSlots in HubSchedulerHost
// reads.
double HubScanFinishHost::timeoutSeconds() const { return m_hub.settings().timeoutSeconds; }

void HubScanFinishHost::cancelRequest(KstvUrl* record) { m_scheduler.cancelRequest(record); }

void HubScanFinishHost::getNextUrlToCrawl() { m_scheduler.getNextUrlToCrawl(nullptr); }

// Finished is also the state HubSchedulerHost::beginRecheckOfChosen requires before it switches to
// RecheckingChosen.
void HubScanFinishHost::crawlDidStop() { m_hub.setRunState(ScanRunState::Finished); }

bool HubScanFinishHost::archiveOn() const { return m_hub.settings().archive; }

void HubScanFinishHost::saveArchive()
{
    Log::line(1, QStringLiteral("archive not saved: no archive store is attached"));
}

std::int32_t HubScanFinishHost::countBadCollection() { return m_hub.countBadCollection(); }

std::int64_t HubScanFinishHost::dubiousCollectionCount() const { return m_hub.progress().dubiousCollectionCount(); }

void HubScanFinishHost::restoreDockIcon() { m_hub.observer().restoreDockIcon(); }

void HubScanFinishHost::populateDataSources() { m_hub.publisher().populateDataSources(); }

void HubScanFinishHost::reloadAllData() { m_hub.publisher().reloadAllData(); }

Result<void> HubScanFinishHost::autosaveData()
{
    Log::line(1, QStringLiteral("autosave skipped: no document store is attached"));
    return {};
}

// The count is logged whatever the answer is; a no leaves the finish action as it was set before.
void HubScanFinishHost::alertToRogueHttp()
{
    Log::line(1, QStringLiteral("http links found on an https site: %1").arg(m_hub.state().insecureList.size()));
    // "Yes" turns the end-of-scan step that follows into showing the insecure content.
    if (m_hub.ui().askToSeeRogueHttpLinks())
        m_hub.setActionWhenFinished(FinishAction::ShowInsecureContent);
}

void HubScanFinishHost::offerHelpLater() { m_hub.ui().offerHelpLater(); }

void HubScanFinishHost::takeAction(FinishAction action) { FinishActionStep::take(action, m_hub.observer()); }

void HubScanFinishHost::updateCountFields() { m_hub.publisher().updateV7CountFields(); }

void HubScanFinishHost::setLinksPieChart(const QList<float>& percentages)
{
    // The size test guards the two indexes below: {5, 10, 85} logs bad 5% and dubious 10%, while a
    // list of another length is not logged but still reaches the observer.
    if (Log::enabled(2) && percentages.size() == 3)
        Log::line(2, QStringLiteral("bad %1%, dubious %2%").arg(percentages[0]).arg(percentages[1]));
    m_hub.observer().setLinksPieChart(percentages);
}

void HubScanFinishHost::warnAboutFewResults(const QString& informative)
{
    // A scheduled scan has nobody to answer: the warning goes to the log and the diagnosis stays
    // closed.
    if (m_hub.isUnattended()) {
        Log::line(0, QStringLiteral("Possible problem with starting URL: %1").arg(informative));
        return;
    }
    // The diagnosis opens only on a true answer; HeadlessScanUi returns false, so it stays closed
    // there as well.
    if (m_hub.ui().warnAboutFewResults(informative))
        m_hub.ui().showDiagnostic();
}

void HubScanFinishHost::showNoResultsWarning() { }

void HubScanFinishHost::setStatusAndDateStampForCurrentSite(const QString& stamp)
{
    Log::line(1, QStringLiteral("scan of %1 finished: %2").arg(m_hub.site().siteId(), stamp));
    m_hub.site().setStatusAndDateStampForCurrentSite(stamp);
}

void HubScanFinishHost::updateDiagnosticIfVisible() { m_hub.ui().updateDiagnosticIfVisible(); }
