#pragma once

#include "crawl/RequestBuilder.h"
#include "crawl/ScanRunState.h"

#include <functional>
#include <memory>

class Diagnostic;
class KstvUrl;
class QObject;
class ScopeRules;
struct KstvUrlRules;
struct ScanSettings;
struct ScanState;

/// What the request scheduler needs from the crawl controller.
class SchedulerHost {
public:
    virtual ~SchedulerHost() = default;

    virtual ScanState& scanState() = 0;
    virtual ScanRunState runState() const = 0;
    /// The request slots, a live setting read afresh at every test.
    virtual int requestSlots() const = 0;
    /// The delay between requests in seconds, a live setting read afresh for every record sent.
    virtual double requestDelay() const = 0;
    /// The record at `index` of the scan's URL collection; null past the end.
    virtual KstvUrl* urlAt(int index) const = 0;
    /// The end-of-scan test, asked when the walk found nothing to send.
    virtual void isFinished() = 0;
    /// A request of `record` ended as done (or the record was settled without one): count it.
    virtual void recordDone(KstvUrl& record) = 0;
    /// An answer gave `record` a new status.
    virtual void recordStatusChanged(KstvUrl& record) = 0;
    /// A record of the recheck queue went out: a finished scan is now rechecking chosen records.
    virtual void beginRecheckOfChosen() = 0;
    /// The recheck queue is served and nothing is in flight: reload the views; a recheck of
    /// chosen records is over and the scan is finished again.
    virtual void endRecheck() = 0;
    /// The scan's settings snapshot; a fetch keeps it while it runs.
    virtual std::shared_ptr<const ScanSettings> settings() const = 0;
    virtual Diagnostic& diagnostic() = 0;
    /// The scan's scope rules: where redirects lead, soft 404s, robots.txt, the start's domain.
    virtual ScopeRules& scope() = 0;
    /// The scan's rules for its records' own operations.
    virtual KstvUrlRules recordRules() const = 0;
    /// A request set `record`'s link URL anew: it is filed under `key` (a scan that cannot file
    /// it is stopped).
    virtual void relinkRecord(KstvUrl& record, const QString& key) = 0;
    /// A line for the starting URL's connection trace.
    virtual void addTraceLine(const QString& line) = 0;

    /// What happens to a request of `record` for `url` just before it would go out.
    enum class RequestVerdict {
        Send,
        /// A scheme the crawl never requests: the record is settled as "Not checked".
        NotChecked,
        /// The robots.txt of the URL's origin keeps it out: settled as "Disallowed by robots.txt".
        Disallowed,
        /// The robots.txt of the URL's origin is being read: `whenKnown` runs once it is known
        /// (unless `context` is gone by then), and the record is asked about again.
        WaitForRobots,
    };
    virtual RequestVerdict requestVerdict(
        const KstvUrl& /*record*/, const QString& /*url*/, QObject* /*context*/, std::function<void()> /*whenKnown*/)
    {
        return RequestVerdict::Send;
    }
};
