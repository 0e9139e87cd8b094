/*
 * Passes the rechecks' questions and orders on to the crawl controller and the request scheduler.
 * Records, counts, run state and screen updates go through the controller, while queues and the
 * sending of requests belong to the scheduler. Both are held by reference and must outlive this
 * object.
 */
#include "crawl/HubRecheckHost.h"

#include "crawl/RequestScheduler.h"
#include "crawl/ScanObserver.h"
#include "crawl/ZozoRidazavHub.h"
#include "platform/Log.h"
#include "sites/ScanSettings.h"

HubRecheckHost::HubRecheckHost(ZozoRidazavHub& hub, RequestScheduler& scheduler)
    : m_hub(hub)
    , m_scheduler(scheduler)
{
}

ScanState& HubRecheckHost::scanState() { return m_hub.state(); }

ScanRunState HubRecheckHost::runState() const { return m_hub.runState(); }

std::int64_t HubRecheckHost::collectionSize() const { return m_hub.getCount(); }

std::int32_t HubRecheckHost::countBadCollection() { return m_hub.countBadCollection(); }

std::int32_t HubRecheckHost::badCollectionCount() const { return m_hub.progress().badCollectionCount(); }

void HubRecheckHost::setBadCollectionCount(std::int32_t count) { m_hub.progress().setBadCollectionCount(count); }

void HubRecheckHost::setNumberDone(std::uint64_t done) { m_hub.progress().setNumberDone(done); }

// Read from the live settings at each call, so the number may differ between calls.
int HubRecheckHost::requestSlots() const { return m_hub.liveSettings().requestSlots; }

bool HubRecheckHost::getNextUrlToCrawl() { return m_scheduler.fillSlots(nullptr); }

void HubRecheckHost::appendToRecheckQueue(KstvUrl* record) { m_scheduler.addToRecheckQueue(record); }

void HubRecheckHost::getNextUrlToRecheck() { m_scheduler.getNextUrlToRecheck(); }

void HubRecheckHost::showRechecking()
{
    // Only a recheck of the bad records shows this; the records it walks all have an answer.
    m_scheduler.startRecheckWalk();
    // The walk starts before the state changes, so code that acts on Rechecking, such as
    // HubPageProcessing asking for the next url once a page is filed, finds it already begun.
    m_hub.setRunState(ScanRunState::Rechecking);
}

void HubRecheckHost::showLinksChecked(const QString& text) { m_hub.observer().updateInfoLinksChecked(text); }

void HubRecheckHost::updateCountFields() { m_hub.publisher().updateV7CountFields(); }

void HubRecheckHost::autosaveData() { Log::line(1, QStringLiteral("autosave skipped: no document store is attached")); }

void HubRecheckHost::reloadAllData() { m_hub.publisher().reloadAllData(); }
