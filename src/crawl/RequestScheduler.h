#pragma once

#include "crawl/CrawlHooks.h"
#include "crawl/FetchReceiver.h"
#include "crawl/RequestBuilder.h"

#include <QList>
#include <QSet>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class JsRenderQueue;
class KstvFormFieldParser;
class KstvUrl;
class KstvUrlFetch;
class QObject;
class SchedulerHost;

/// Decides which URL records are requested and when, builds and starts their requests, and keeps
/// the requests in flight within the request slots.
///
/// Three sources are served in order: records the user asked to recheck (while a recheck is under
/// way), records waiting to be requested again, then the scan's URL collection walked by index.
/// A record has at most one request in flight. Just before a request goes out the host may settle
/// the record instead (a scheme never requested, a URL robots.txt keeps out) or have it wait for
/// the robots.txt of its origin. A pause, a new scan or a full stop (`cancelAllRequests`) cancels
/// every request in flight, every delayed send and every delayed retry (after a 429 or a "Refresh"
/// header); records they held are left unanswered, so continuing requests them again. While the
/// scan's requests are held (a question is open) nothing goes out: sends that fall due wait.
/// The requests it starts report to it: a counted record goes to the host, a finished page to
/// page processing, a freed slot or a retry back into the walk, and what a request changed in the
/// scan (a record filed anew, the start's domain, an insecure redirect, the trace) to the scan
/// through its host. Main thread only.
class RequestScheduler final : public CrawlHooks, public FetchReceiver {
public:
    /// `pageProcessing` receives `extractLinks`; it may be null.
    explicit RequestScheduler(SchedulerHost& host, CrawlHooks* pageProcessing = nullptr);
    ~RequestScheduler() override;

    // CrawlHooks.
    void sendAsyncServerResponse(KstvUrl* record) override;
    void getNextUrlToCrawl(KstvUrl* finished) override;
    void threadHasFinished(KstvUrl* record) override;
    void addToRemedialQueue(KstvUrl* record) override;
    void extractLinks(KstvUrl* page) override;
    void cancelAllRequests() override;
    void dropPendingPages() override;
    int pendingPages() const override;
    void runStateChanged(ScanRunState state) override;

    // FetchReceiver.
    void fetchStatusChanged(KstvUrl& record) override;
    void fetchDone(KstvUrl& record) override;
    void fetchPageArrived(KstvUrl& page) override;
    void fetchSlotFreed(KstvUrl& record) override;
    void fetchRetry(KstvUrl& record) override;
    KstvUrlRules recordRules() const override;
    bool scanStopped() const override;
    bool robotsDisallows(const QString& url) const override;
    std::uint64_t detectedEncoding() const override;
    ScopeRules::RedirectScope redirectScope(const QString& target) const override;
    bool isSoft404(const KstvUrl& page) const override;
    void fetchRelinked(KstvUrl& record, const QString& key) override;
    void fetchStartRedirected(KstvUrl& start) override;
    void fetchRedirectedToHttp(const KstvUrl& record, const QString& target) override;
    void fetchTrace(const QString& line) override;
    void fetchStartResponse(const QString& response) override;
    void fetchStartBody(const QString& html) override;

    /// Fills the free slots; answers YES when it sent something and stopped at full slots or a
    /// pause, NO when it sent nothing or the walk reached the end.
    bool fillSlots(KstvUrl* finished);
    /// Serves the recheck queue; YES when it sent at least one record.
    bool getNextUrlToRecheck();
    void addToRecheckQueue(KstvUrl* record);
    /// The next walk of the collection (a recheck of the bad records) also requests records that
    /// have a bad answer; it ends when the walk reaches the end of the collection.
    void startRecheckWalk() { m_recheckWalk = true; }
    /// Stops the request of one record (the end-of-scan watch gave up on it): no late answer of it
    /// can change the record or free its slot again.
    void cancelRequest(KstvUrl* record);

    /// Whether a request of `record` is in flight or waiting for a delayed send or retry.
    bool isBusy(KstvUrl* record) const;
    int requestsInFlight() const;
    /// Hands a page to the JavaScript renderer; see `KstvUrlFetch::setRenderer`.
    void setRenderer(std::function<bool(KstvUrlFetch&)> render) { m_render = std::move(render); }
    /// Renders pages through `queue` (null: none), each within its request's time-out.
    void setJsRenderQueue(JsRenderQueue* queue);
    /// Records waiting in the recheck queue and the retry queue, or for the delay of a retry.
    int queuedRecords() const { return int(m_remedialQueue.size() + m_recheckQueue.size() + m_awaitingRetry.size()); }
    /// Told when a request goes out, when it ends or is given up, and when every request is
    /// dropped (a pause, a new scan): the end-of-scan watch keeps its time-out timers by these.
    void setRequestWatch(
        std::function<void(KstvUrl*)> sent, std::function<void(KstvUrl*)> ended, std::function<void()> dropped);

private:
    bool slotsFull() const;
    bool slotsFull(int slots) const;
    double delay() const;
    void sendLater(KstvUrl* record, double seconds);
    void sendPrepared(KstvUrl* record, bool retry);
    void start(KstvUrl* record, const RequestBuilder::Built& built, const ScanSettings& settings);
    /// Gives the record a status without a request and ends it as a finished request would.
    void settleWithoutRequest(KstvUrl* record, const UrlStatus& status);
    void forget(KstvUrl* record);
    /// Sends what fell due while the requests were held.
    void sendParked();

    SchedulerHost& m_host;
    CrawlHooks* m_pageProcessing;
    std::unique_ptr<QObject> m_context;
    std::unordered_map<KstvUrl*, std::unique_ptr<KstvUrlFetch>> m_fetches;
    /// Ended fetches waiting to be freed on a later pass; shared with the queued call that frees
    /// them, which may run after the scheduler is gone.
    struct Retired {
        std::vector<std::unique_ptr<KstvUrlFetch>> fetches;
        bool freeQueued = false;
    };
    std::shared_ptr<Retired> m_retired;
    QSet<KstvUrl*> m_delayed;
    /// Records whose request ended in a retry that has not reached the retry queue yet (a 429 or a
    /// "Refresh" header waits for its delay).
    QSet<KstvUrl*> m_awaitingRetry;
    /// Sends that fell due while the requests were held; each keeps its slot.
    QList<KstvUrl*> m_parked;
    QList<KstvUrl*> m_remedialQueue;
    QList<KstvUrl*> m_recheckQueue;
    std::function<bool(KstvUrlFetch&)> m_render;
    std::function<void(KstvUrl*)> m_watchSent;
    std::function<void(KstvUrl*)> m_watchEnded;
    std::function<void()> m_watchDropped;
    bool m_recheckWalk = false;
};
