/*
 * Restarts requests for records that were already answered, and marks records as fixed by hand,
 * working entirely through RecheckHost. Bad items are rechecked by rewinding the normal crawl walk
 * to the start, while chosen records go through a separate queue that getNextUrlToRecheck serves.
 * Marking as fixed sends no request: it changes the record, the bad count and the dataEdited flag.
 */
#include "crawl/RecheckQueue.h"

#include "crawl/ScanState.h"
#include "model/KstvUrl.h"
#include "platform/Localiser.h"
#include "platform/Log.h"

void RecheckQueue::reCheckBadItems()
{
    ScanState& state = m_host.scanState();
    // While a scan (or a recheck of chosen records) runs its requests hold the slots: starting a
    // recheck walk then would zero the slot count under them and request records that are still
    // waiting for their answer.
    const ScanRunState run = m_host.runState();
    if (run != ScanRunState::Finished && run != ScanRunState::Paused) {
        Log::line(1, QStringLiteral("recheck of bad items ignored: the scan is %1").arg(scanRunStateName(run)));
        return;
    }
    state.numberOfThreadsDetached = 0;
    m_host.showRechecking();

    const std::int64_t size = m_host.collectionSize();
    // Bad records count as not yet done: 500 URLs with 20 bad start at 480.
    const std::int64_t done = std::max<std::int64_t>(0, size - m_host.countBadCollection());
    m_host.setNumberDone(std::uint64_t(done));
    m_host.showLinksChecked(QStringLiteral("%1 %2 %3").arg(done).arg(localised(QStringLiteral("of"))).arg(size));

    // The walk must start from the first record again, before the scheduler is asked for anything.
    state.nextUrlToCrawl = 0;
    // One scheduler pass per slot at most; the first pass that answers false ends the filling
    // early. The slot count is read again on each turn.
    for (int call = 0; call < m_host.requestSlots(); ++call) {
        if (!m_host.getNextUrlToCrawl())
            break;
    }
}

void RecheckQueue::recheckMenuItem(const QList<KstvUrl*>& selection)
{
    const ScanRunState run = m_host.runState();
    if (!scanHasFinished(run) && !scanIsStopped(run))
        return;
    // Taken from the state before the loop, so a recheck started by addToRecheckQueue does not
    // alter the answer.
    const bool wasRechecking = isRecheckingChosen(run);
    for (KstvUrl* record : selection)
        addToRecheckQueue(record);
    if (!wasRechecking)
        m_host.getNextUrlToRecheck();
}

void RecheckQueue::addToRecheckQueue(KstvUrl* record)
{
    if (!record)
        return;
    // Appended before the queue is asked for its next record, so that this one can already be
    // found. When chosen records are being rechecked, it is only added.
    m_host.appendToRecheckQueue(record);
    if (!isRecheckingChosen(m_host.runState()))
        m_host.getNextUrlToRecheck();
}

void RecheckQueue::markAsFixedMenuItem(const QList<KstvUrl*>& selection)
{
    for (KstvUrl* record : selection)
        markThisUrlAsFixed(record);
    // Saving and reloading happen once, after the whole selection is marked.
    if (!selection.isEmpty())
        m_host.autosaveData();
    m_host.reloadAllData();
}

void RecheckQueue::markAsFixedFromInspector()
{
    KstvUrl* record = m_host.currentItem();
    if (!record) {
        Log::line(2, QStringLiteral("no current item"));
        return;
    }
    markThisUrlAsFixed(record);
    m_host.updateInspector();
    m_host.reloadAllData();
}

void RecheckQueue::markThisUrlAsFixed(KstvUrl* record)
{
    if (!record)
        return;
    // The flag is read before it is cleared below, so marking a record twice lowers the count only
    // once.
    if (record->isInBadCollection())
        m_host.setBadCollectionCount(std::max(0, m_host.badCollectionCount() - 1));
    record->setStatus(UrlStatus::of(UrlStatus::Kind::UserMarkedFixed));
    record->clearRedir();
    record->setIsInBadCollection(false);
    m_host.updateCountFields();
    m_host.scanState().dataEdited = true;
}
