/*
 * Answers the request scheduler from the crawl controller and decides whether a url may be
 * requested. That verdict may have to wait for robots.txt, in which case a callback is handed to
 * the reader. Finished or changed records are reported back to the controller. A recheck of chosen
 * records is bracketed by beginRecheckOfChosen and endRecheck, which move the run state out of
 * Finished and back.
 */
#include "crawl/HubSchedulerHost.h"

#include "crawl/RobotsTxtReader.h"
#include "crawl/ZozoRidazavHub.h"
#include "model/KstvUrl.h"
#include "sites/ScanSettings.h"

HubSchedulerHost::HubSchedulerHost(ZozoRidazavHub& hub, std::function<void()> isFinished)
    : m_hub(hub)
    , m_isFinished(std::move(isFinished))
{
}

ScanState& HubSchedulerHost::scanState() { return m_hub.state(); }

ScanRunState HubSchedulerHost::runState() const { return m_hub.runState(); }

int HubSchedulerHost::requestSlots() const { return m_hub.liveSettings().requestSlots; }

double HubSchedulerHost::requestDelay() const { return m_hub.liveSettings().delaySeconds; }

KstvUrl* HubSchedulerHost::urlAt(int index) const { return m_hub.urlAt(index); }

void HubSchedulerHost::isFinished()
{
    // The callback is optional: calling an empty std::function would throw std::bad_function_call.
    if (m_isFinished)
        m_isFinished();
}

void HubSchedulerHost::beginRecheckOfChosen()
{
    // Records queued while a scan runs (or was paused, then continued) are simply more requests
    // of that scan.
    if (m_hub.runState() == ScanRunState::Finished)
        m_hub.setRunState(ScanRunState::RecheckingChosen);
}

void HubSchedulerHost::endRecheck()
{
    m_hub.publisher().reloadAllData();
    // A scan that is Running or Paused keeps its state here, matching beginRecheckOfChosen, which
    // leaves such a scan alone too.
    if (m_hub.runState() == ScanRunState::RecheckingChosen)
        m_hub.setRunState(ScanRunState::Finished);
}

std::shared_ptr<const ScanSettings> HubSchedulerHost::settings() const { return m_hub.settingsSnapshot(); }

Diagnostic& HubSchedulerHost::diagnostic() { return m_hub.diagnostic(); }

SchedulerHost::RequestVerdict HubSchedulerHost::requestVerdict(
    const KstvUrl& record, const QString& url, QObject* context, std::function<void()> whenKnown)
{
    const std::optional<Url> parsed = Url::parse(url);
    // A text that makes no URL is left to the request, which reports what is wrong with it.
    if (!parsed)
        return RequestVerdict::Send;
    if (!m_hub.scope().schemeMayBeRequested(*parsed))
        return RequestVerdict::NotChecked;
    RobotsTxtReader* robots = m_hub.robotsReader();
    // The start is always requested: it is what the user asked to scan.
    if (!robots || !record.isInternal() || record.isStartingPoint()
        || parsed->schemeView().compare(QLatin1String("file"), Qt::CaseInsensitive) == 0)
        return RequestVerdict::Send;
    // whenKnown is moved away here, so nothing below may use it. The rules are dereferenced only
    // after a true answer from this call.
    if (!robots->knowsOrReads(*parsed, context, std::move(whenKnown)))
        return RequestVerdict::WaitForRobots;
    // robotsBlacklisting is tested only once robots.txt is known, so a url can be told to wait for
    // the file even with the setting off; a disallowed url is then sent all the same.
    if (m_hub.scope().settings().robotsBlacklisting && robots->rules()->disallows(*parsed))
        return RequestVerdict::Disallowed;
    return RequestVerdict::Send;
}

void HubSchedulerHost::recordDone(KstvUrl& record) { m_hub.incNumberDone(&record); }
void HubSchedulerHost::recordStatusChanged(KstvUrl& record) { m_hub.statusHasChangedFordO(record); }

ScopeRules& HubSchedulerHost::scope() { return m_hub.scope(); }

KstvUrlRules HubSchedulerHost::recordRules() const { return m_hub.recordRules(); }

void HubSchedulerHost::relinkRecord(KstvUrl& record, const QString& key) { m_hub.addToLookupWithKey(&record, key); }

void HubSchedulerHost::addTraceLine(const QString& line) { m_hub.addStringToDiagnosticTrace(line); }
