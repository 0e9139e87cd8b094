/*
 * Dispatches the scan's requests and follows each record from choice to answer. fillSlots picks a
 * record and sendLater applies the pause; sendAsyncServerResponse prepares it, sendPrepared builds
 * the request and asks the host for a verdict, and start hands it to a KstvUrlFetch. When a
 * request ends, threadHasFinished or addToRemedialQueue lowers numberOfThreadsDetached and calls
 * fillSlots again, which keeps the crawl going. Membership in m_delayed is the permission to send:
 * a deferred step that no longer finds its record there does nothing. Those steps are also tied to
 * m_context, so replacing that object drops them.
 */
#include "crawl/RequestScheduler.h"

#include "crawl/Diagnostic.h"
#include "crawl/JsRenderQueue.h"
#include "crawl/KstvUrlFetch.h"
#include "crawl/RequestBuilder.h"
#include "crawl/ScanState.h"
#include "crawl/SchedulerHost.h"
#include "crawl/ScopeRules.h"
#include "fetch/LoginPageFetch.h"
#include "model/KstvUrl.h"
#include "model/KstvUrlRendering.h"
#include "model/KstvUrlRules.h"
#include "parse/KstvFormFieldParser.h"
#include "platform/Localiser.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"

#include <QFutureWatcher>
#include <QObject>

#include <cmath>

namespace {

/// The record gets a fresh request when the scan continues.
void leaveUnanswered(KstvUrl* record)
{
    record->setStatus(UrlStatus::of(UrlStatus::Kind::Cleared));
    record->clearRedir();
    record->clearData();
}

} // namespace

RequestScheduler::RequestScheduler(SchedulerHost& host, CrawlHooks* pageProcessing)
    : m_host(host)
    , m_pageProcessing(pageProcessing)
    , m_context(std::make_unique<QObject>())
    , m_retired(std::make_shared<Retired>())
{
}

RequestScheduler::~RequestScheduler()
{
    // The context goes first, so no timer or queued call bound to it can reach the scheduler while
    // the fetches are being cancelled.
    m_context.reset();
    for (auto& [record, fetch] : m_fetches)
        fetch->cancel();
}

bool RequestScheduler::slotsFull() const { return slotsFull(m_host.requestSlots()); }

bool RequestScheduler::slotsFull(int slots) const
{
    const int detached = m_host.scanState().numberOfThreadsDetached;
    // The second test lets one request out even when the host answers 0 slots: with 0 detached the
    // result is false, with 1 detached it is true. Without it a slot count of 0 would stall the
    // scan.
    return detached >= slots && detached != 0;
}

double RequestScheduler::delay() const
{
    const double seconds = m_host.requestDelay();
    // NaN becomes no pause, so the comparison in sendLater and the logged delay work with a real
    // number.
    return std::isnan(seconds) ? 0.0 : seconds;
}

bool RequestScheduler::isBusy(KstvUrl* record) const
{
    // Records in m_remedialQueue are not reported as busy. The walk in fillSlots relies on its
    // order instead: it gets past the retry loop only when that queue is empty, the slots are full
    // or the scan has stopped.
    if (m_delayed.contains(record) || m_awaitingRetry.contains(record))
        return true;
    const auto it = m_fetches.find(record);
    return it != m_fetches.end()
        && (it->second->outcome() == KstvUrlFetch::Outcome::Pending
            || it->second->outcome() == KstvUrlFetch::Outcome::Rendering);
}

int RequestScheduler::requestsInFlight() const
{
    int count = 0;
    for (const auto& [record, fetch] : m_fetches) {
        // A page being rendered is left out here, although isBusy still counts its record as busy.
        if (fetch->outcome() == KstvUrlFetch::Outcome::Pending)
            ++count;
    }
    return count;
}

void RequestScheduler::forget(KstvUrl* record)
{
    const auto it = m_fetches.find(record);
    if (it == m_fetches.end())
        return;
    // The fetch may be the one whose callback is running: it is deleted on a later pass, together
    // with every other fetch ended before that pass (one queued call, not one per fetch).
    std::unique_ptr<KstvUrlFetch> old = std::move(it->second);
    m_fetches.erase(it);
    old->cancel();
    m_retired->fetches.push_back(std::move(old));
    // One queued call frees the whole list: if three fetches end in the same pass, the first
    // queues the call and the other two are only appended.
    if (m_retired->freeQueued)
        return;
    m_retired->freeQueued = true;
    MainQueue::performLater([retired = m_retired] {
        // The flag is reset before the fetches are destroyed, so a fetch retired from one of their
        // destructors queues a call of its own instead of waiting for one that has already run.
        retired->freeQueued = false;
        // Freed outside the list: a fetch's destructor must not find the list half changed.
        const std::vector<std::unique_ptr<KstvUrlFetch>> dead = std::exchange(retired->fetches, {});
    });
}

void RequestScheduler::sendAsyncServerResponse(KstvUrl* record)
{
    if (!record)
        return;
    // From here the record is tracked by m_delayed or m_fetches; left in m_awaitingRetry as well,
    // it would stay busy after its request ended and be counted by queuedRecords.
    m_awaitingRetry.remove(record);
    if (m_host.scanState().requestsHeld) {
        // A delayed send or a retry fell due while a question is open: it goes out after the answer.
        m_delayed.insert(record);
        // A parked record is in m_delayed too. That keeps it busy for the walk and lets
        // cancelRequest withdraw it by removing it from m_delayed alone.
        if (!m_parked.contains(record))
            m_parked.append(record);
        return;
    }
    m_delayed.remove(record);
    // Any earlier fetch of this record is cancelled and retired before a new one is made, which
    // keeps it to one fetch per record.
    forget(record);
    const bool retry = RequestBuilder::prepareRecord(*record, m_host.settings()->modelSettings());
    m_host.scanState().dataEdited = true;
    sendPrepared(record, retry);
}

void RequestScheduler::sendPrepared(KstvUrl* record, bool retry)
{
    // The snapshot itself, not a copy of it: a request reads a handful of its fields.
    const std::shared_ptr<const ScanSettings> snapshot = m_host.settings();
    RequestBuilder::Built built = RequestBuilder::build(*record, *snapshot, retry, nullptr, m_host.recordRules());
    // Runs when the host learns what it was waiting for. It returns to sendPrepared with the same
    // retry flag, so prepareRecord is not run a second time, and the new verdict is asked with a
    // freshly built request. If requests are held by then, the record is parked and stays in
    // m_delayed.
    const auto whenKnown = [this, record, retry] {
        if (!m_delayed.contains(record))
            return;
        if (m_host.scanState().requestsHeld) {
            if (!m_parked.contains(record))
                m_parked.append(record);
            return;
        }
        m_delayed.remove(record);
        sendPrepared(record, retry);
    };
    // The host has to call whenKnown after this call has returned, not from inside it: the record
    // enters m_delayed only in the WaitForRobots case below, and whenKnown ignores a record that
    // is not there.
    switch (m_host.requestVerdict(*record, built.request.url(), m_context.get(), whenKnown)) {
    case SchedulerHost::RequestVerdict::Send:
        break;
    case SchedulerHost::RequestVerdict::NotChecked:
        settleWithoutRequest(record, UrlStatus::of(UrlStatus::Kind::NotChecked));
        return;
    case SchedulerHost::RequestVerdict::Disallowed:
        record->setIsBlacklisted(true);
        settleWithoutRequest(record, UrlStatus::of(UrlStatus::Kind::DisallowedByRobots));
        return;
    case SchedulerHost::RequestVerdict::WaitForRobots:
        // The record keeps its slot while the file of its origin is read.
        m_delayed.insert(record);
        return;
    }
    if (!built.needsLoginPage) {
        start(record, built, *snapshot);
        return;
    }
    // The hidden fields of the login form are read off the main thread; the request goes out
    // when they arrive, unless the scan was paused or cleared meanwhile.
    m_delayed.insert(record);
    // The watcher is a child of m_context, so cancelAllRequests destroys it together with its
    // connection and a form that arrives later starts nothing.
    auto* watcher = new QFutureWatcher<std::shared_ptr<KstvFormFieldParser>>(m_context.get());
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [this, watcher, record, retry] {
        watcher->deleteLater();
        if (!m_delayed.remove(record))
            return;
        // Settings are read again because they may have changed while the form was loading; the
        // request is rebuilt from these, not from the snapshot taken before the wait.
        const std::shared_ptr<const ScanSettings> settings = m_host.settings();
        const std::shared_ptr<KstvFormFieldParser> loginPage = watcher->result();
        const RequestBuilder::Built withFields
            = RequestBuilder::build(*record, *settings, retry, loginPage.get(), m_host.recordRules());
        if (withFields.needsLoginPage)
            Log::line(
                1, QStringLiteral("the login page could not be read; sending the login without its hidden fields"));
        start(record, withFields, *settings);
    });
    // Set after the connection is made, so that a future which finishes at once still reaches the
    // handler.
    watcher->setFuture(LoginPageFetch::inBackground(built.pageUrl, snapshot->userAgent));
}

void RequestScheduler::start(KstvUrl* record, const RequestBuilder::Built& built, const ScanSettings& settings)
{
    if (settings.runJS) {
        // The renderer gets its own copy of the request's parts, because `built` belongs to the
        // caller and is gone by the time a page is rendered.
        auto copy = std::make_shared<KstvRenderRequest>();
        copy->url = built.request.url();
        copy->method = built.request.method();
        copy->headers = built.request.headers();
        copy->body = built.request.body();
        copy->trustInvalidCertificate = built.request.trustsInvalidCertificate();
        copy->handleCookies = built.request.handlesCookies();
        for (const auto& [name, value] : settings.customHeaders) {
            // The request holds them only when the page is internal.
            if (!name.isEmpty() && built.request.hasHeader(name.toUtf8()))
                copy->siteHeaders.append({ name.toUtf8(), built.request.header(name.toUtf8()) });
        }
        record->setRunJS(copy);
    }

    QStringList customNames;
    for (const auto& [name, value] : settings.customHeaders) {
        if (!name.isEmpty())
            customNames.append(name);
    }
    auto fetch = std::make_unique<KstvUrlFetch>(
        *record, this, m_host.settings(), m_context.get(), [this, record](KstvUrlFetch* ended) {
            // The pointer comparison ignores a fetch that has been replaced: a late end of an old
            // request must not retire the newer one of the same record. An end with outcome
            // Rendering keeps its entry, so the record stays busy until the rendering is over.
            const auto it = m_fetches.find(record);
            if (it != m_fetches.end() && it->second.get() == ended
                && ended->outcome() != KstvUrlFetch::Outcome::Rendering) {
                // A retry reaches the retry queue on a later pass, or after the delay a 429 or a
                // "Refresh" header asked for: until then the record is neither in flight nor queued.
                if (ended->outcome() == KstvUrlFetch::Outcome::Retry)
                    m_awaitingRetry.insert(record);
                forget(record);
                if (m_watchEnded)
                    m_watchEnded(record);
            }
        });
    fetch->setRenderer(m_render);
    KstvUrlFetch* started = fetch.get();
    // Stored before start is called, since the end callback looks the fetch up in m_fetches and
    // would otherwise not find a request that ends at once.
    m_fetches[record] = std::move(fetch);
    // Before the start: a request that fails at once ends inside it.
    if (m_watchSent)
        m_watchSent(record);
    started->start(built.request, customNames);

    if (record->isStartingPoint()) {
        Diagnostic& diagnostic = m_host.diagnostic();
        // `built` is still valid here even if the request has already ended inside start, because
        // the caller owns it; the fetch itself is not touched again.
        diagnostic.setRequest(QStringLiteral("Method: %1\n\nHeader Fields:\n %2")
                                  .arg(QString::fromLatin1(built.request.method()),
                                      RequestBuilder::headersForDisplay(built.request, settings)));
        diagnostic.addToTrace(QStringLiteral("request for %1 created and sent").arg(built.pageUrl));
    }
    if (Log::enabled(4))
        Log::line(4,
            QStringLiteral("request: %1 headers: %2")
                .arg(built.request.url(), RequestBuilder::headersForDisplay(built.request, settings)));
}

void RequestScheduler::settleWithoutRequest(KstvUrl* record, const UrlStatus& status)
{
    Log::line(2, QStringLiteral("%1 not requested: %2").arg(record->getActualLinkUrl(), status.text()));
    record->setStatus(status);
    m_host.recordDone(*record);
    // The slot is given back from the main loop, as a request that ended would give it back.
    MainQueue::performLater([this, record] { threadHasFinished(record); }, m_context.get());
}

void RequestScheduler::sendParked()
{
    // The list is emptied before the loop because sendAsyncServerResponse may append to m_parked
    // again if requests become held meanwhile. Records cancelled since they were parked are no
    // longer in m_delayed and are passed over.
    const QList<KstvUrl*> parked = std::exchange(m_parked, {});
    for (KstvUrl* record : parked) {
        if (m_delayed.remove(record))
            sendAsyncServerResponse(record);
    }
}

void RequestScheduler::sendLater(KstvUrl* record, double seconds)
{
    // The delay counts from now for each record and does not space records apart: with a pause of
    // 2 seconds and three free slots, three records chosen in one pass fall due together after 2
    // seconds.
    if (seconds > 0.000001) {
        m_delayed.insert(record);
        KstvUrlFetch::performAfter(seconds, m_context.get(), [this, record] {
            if (m_delayed.remove(record))
                sendAsyncServerResponse(record);
        });
        return;
    }
    sendAsyncServerResponse(record);
}

void RequestScheduler::getNextUrlToCrawl(KstvUrl* finished) { fillSlots(finished); }

bool RequestScheduler::fillSlots(KstvUrl* finished)
{
    ScanState& state = m_host.scanState();
    if (state.requestsHeld)
        return false;
    if (!m_parked.isEmpty())
        sendParked();
    // Chosen records queued while the scan was paused wait for it to continue.
    if (isRecheckingChosen(m_host.runState()) || !m_recheckQueue.isEmpty())
        getNextUrlToRecheck();
    // Unlike the slot count and the pause, the run state is asked again before each send, so a
    // stop during the pass ends it.
    const auto stopped = [this] { return scanIsStopped(m_host.runState()); };

    // The live settings are read once per pass: nothing can change them while it runs, and each
    // read goes through the site's form.
    const int slots = m_host.requestSlots();
    const double pause = delay();

    bool sentAny = false;
    // The first record sent takes over the number of the finished one and later ones get new
    // numbers. If the finished record had 4 and the counter stands at 9, two sends get 4 and 9 and
    // the counter moves to 10. It also sets sentAny, so it must run after the delay has been
    // chosen.
    const auto slotNumber = [&](KstvUrl* record) {
        if (!sentAny && finished)
            record->setThread(finished->thread());
        else
            record->setThread(state.nextThreadNumber++);
        sentAny = true;
    };

    while (!m_remedialQueue.isEmpty() && !slotsFull(slots) && !stopped()) {
        KstvUrl* record = m_remedialQueue.first();
        double seconds = pause;
        // Only the first retry sent after the starting point itself has come back goes out without
        // a pause.
        if (!sentAny && finished && finished->isStartingPoint())
            seconds = 0;
        // Removes duplicates as well: addToRemedialQueue appends without looking, and a record
        // queued twice must go out once.
        m_remedialQueue.removeAll(record);
        sendLater(record, seconds);
        ++state.numberOfThreadsDetached;
        slotNumber(record);
        if (Log::enabled(1))
            Log::line(1,
                QStringLiteral(
                    "remedial queue - have just dispatched a new thread (#%1) for %2 with delay %3. It has status %4")
                    .arg(record->thread())
                    .arg(record->getActualLinkUrl())
                    .arg(seconds, 0, 'f', 5)
                    .arg(record->getStatus(m_host.settings()->modelSettings())));
    }

    while (!slotsFull(slots) && !stopped()) {
        KstvUrl* record = m_host.urlAt(state.nextUrlToCrawl);
        // Outside a recheck a record that has any answer was requested already: a walk that
        // starts again after a pause must not request it a second time.
        const bool requestAnswered = isRecheckingChosen(m_host.runState()) || m_recheckWalk;
        const ModelSettings model = m_host.settings()->modelSettings();
        // Good and exempt records are passed over even during a recheck; a record with a bad
        // answer is requested again only then. The isBusy test keeps the walk from taking a record
        // that is already being sent, rendered or delayed.
        const auto skip = [&](KstvUrl* candidate) {
            return candidate->isGoodLink() || candidate->isExempt(model)
                || (!requestAnswered && candidate->hasShownStatus(model)) || isBusy(candidate);
        };
        // The index stops on the record to send and moves past it after the dispatch. From 3, with
        // records 3 and 4 skipped, it stops at 5 and is left at 6.
        while (record && skip(record))
            record = m_host.urlAt(++state.nextUrlToCrawl);
        if (!record) {
            m_recheckWalk = false;
            // Skipped when this pass sent something, since the end of those requests brings
            // another pass. It can be reached while other requests are still in flight and again
            // on later passes, so the host must not take one call as proof that nothing is
            // running.
            if (!sentAny)
                m_host.isFinished();
            return false;
        }
        const double seconds = pause;
        sendLater(record, seconds);
        ++state.nextUrlToCrawl;
        ++state.numberOfThreadsDetached;
        slotNumber(record);
        if (Log::enabled(4))
            Log::line(4,
                QStringLiteral("getNextUrlToCrawl: have just dispatched a new thread (#%1) for %2 with delay %3 ")
                    .arg(record->thread())
                    .arg(record->getActualLinkUrl())
                    .arg(seconds, 0, 'f', 5));
    }
    return sentAny;
}

bool RequestScheduler::getNextUrlToRecheck()
{
    ScanState& state = m_host.scanState();
    if (state.requestsHeld)
        return false;
    // Both conditions are needed: an empty queue alone only means that the last chosen records
    // were sent, and their answers may still be on the way.
    if (state.numberOfThreadsDetached == 0 && m_recheckQueue.isEmpty()) {
        Log::line(2, QStringLiteral("finished rechecking - reloading and doing report"));
        m_host.endRecheck();
    }
    bool sent = false;
    while (!slotsFull() && !scanIsStopped(m_host.runState()) && !m_recheckQueue.isEmpty()) {
        KstvUrl* record = m_recheckQueue.takeFirst();
        // Sent directly and not through sendLater, so chosen records go out without the pause
        // between requests.
        sendAsyncServerResponse(record);
        ++state.numberOfThreadsDetached;
        m_host.beginRecheckOfChosen();
        sent = true;
    }
    return sent;
}

void RequestScheduler::setJsRenderQueue(JsRenderQueue* queue)
{
    if (!queue) {
        m_render = {};
        return;
    }
    // The queue is held as a plain pointer, so it must outlive its use here or be replaced by null
    // first. Without a connection to take a time-out from, a page gets 60 seconds.
    m_render = [queue](KstvUrlFetch& fetch) {
        const double timeout = fetch.connection() ? fetch.connection()->originalRequest().timeoutSeconds() : 60.0;
        return queue->renderPage(fetch, timeout);
    };
}

void RequestScheduler::addToRecheckQueue(KstvUrl* record)
{
    if (record && !m_recheckQueue.contains(record))
        m_recheckQueue.append(record);
}

void RequestScheduler::threadHasFinished(KstvUrl* record)
{
    ScanState& state = m_host.scanState();
    // Stops at 0, because a negative count would let more requests out than there are slots.
    state.numberOfThreadsDetached = std::max(0, state.numberOfThreadsDetached - 1);
    fillSlots(record);
}

void RequestScheduler::addToRemedialQueue(KstvUrl* record)
{
    if (!record)
        return;
    Log::line(1,
        QStringLiteral("adding %1 to remedial queue. It has status %2")
            .arg(record->getActualLinkUrl(), record->getStatus(m_host.settings()->modelSettings())));
    ScanState& state = m_host.scanState();
    // The retry gives its slot back before it is queued and takes a new one when fillSlots
    // dispatches it. If the scan is stopped or requests are held, it simply waits in the queue.
    state.numberOfThreadsDetached = std::max(0, state.numberOfThreadsDetached - 1);
    m_awaitingRetry.remove(record);
    m_remedialQueue.append(record);
    fillSlots(record);
}

void RequestScheduler::fetchStatusChanged(KstvUrl& record) { m_host.recordStatusChanged(record); }
void RequestScheduler::fetchDone(KstvUrl& record) { m_host.recordDone(record); }
void RequestScheduler::fetchPageArrived(KstvUrl& page) { extractLinks(&page); }
// This and fetchRetry each lower the slot count by one, so an ended request must report through
// one of them and not both.
void RequestScheduler::fetchSlotFreed(KstvUrl& record) { threadHasFinished(&record); }
void RequestScheduler::fetchRetry(KstvUrl& record) { addToRemedialQueue(&record); }

KstvUrlRules RequestScheduler::recordRules() const { return m_host.recordRules(); }

bool RequestScheduler::scanStopped() const { return scanIsStopped(m_host.runState()); }

bool RequestScheduler::robotsDisallows(const QString& url) const
{
    // The rule set holds the files of the scan's own origins only.
    const ScopeRules& scope = m_host.scope();
    return scope.settings().robotsBlacklisting && scope.robotsDisallow(url);
}

std::uint64_t RequestScheduler::detectedEncoding() const
{
    const TextEncoding encoding = m_host.scanState().detectedEncoding;
    // With no encoding detected so far, fetches are told UTF-8, so they do not have to handle
    // None.
    return encoding == TextEncodings::None ? TextEncodings::Utf8 : encoding;
}

ScopeRules::RedirectScope RequestScheduler::redirectScope(const QString& target) const
{
    return m_host.scope().redirectScope(target);
}

bool RequestScheduler::isSoft404(const KstvUrl& page) const
{
    return m_host.scope().performSoft404CheckOnThisUrl(page);
}

void RequestScheduler::fetchRelinked(KstvUrl& record, const QString& key) { m_host.relinkRecord(record, key); }

void RequestScheduler::fetchStartRedirected(KstvUrl& start) { m_host.scope().resetDomain(start); }

void RequestScheduler::fetchRedirectedToHttp(const KstvUrl& record, const QString& target)
{
    m_host.scanState().insecureList.append(QVariantMap { { QStringLiteral("type"), 2 },
        { QStringLiteral("url"), record.getLinkUrl() }, { QStringLiteral("array"), QStringList { target } } });
}

void RequestScheduler::fetchTrace(const QString& line) { m_host.addTraceLine(line); }

void RequestScheduler::fetchStartResponse(const QString& response) { m_host.diagnostic().setResponse(response); }

void RequestScheduler::fetchStartBody(const QString& html) { m_host.diagnostic().setHTMLString(html); }

void RequestScheduler::extractLinks(KstvUrl* page)
{
    // Without page processing, arrived pages are dropped here and pendingPages answers 0.
    if (m_pageProcessing)
        m_pageProcessing->extractLinks(page);
}

void RequestScheduler::cancelRequest(KstvUrl* record)
{
    // Withdraws a send that is still waiting for its delay, the robots file, the login form or the
    // end of a hold. The slot count is left alone, and a cancelled fetch keeps its entry until the
    // record is sent again or everything is cancelled.
    m_delayed.remove(record);
    const auto it = m_fetches.find(record);
    if (it != m_fetches.end())
        it->second->cancel();
    if (m_watchEnded)
        m_watchEnded(record);
}

void RequestScheduler::setRequestWatch(
    std::function<void(KstvUrl*)> sent, std::function<void(KstvUrl*)> ended, std::function<void()> dropped)
{
    // Each of the three may be empty; it is tested before it is called. Records settled without a
    // request are not announced through the first two.
    m_watchSent = std::move(sent);
    m_watchEnded = std::move(ended);
    m_watchDropped = std::move(dropped);
}

void RequestScheduler::dropPendingPages()
{
    if (m_pageProcessing)
        m_pageProcessing->dropPendingPages();
}

int RequestScheduler::pendingPages() const { return m_pageProcessing ? m_pageProcessing->pendingPages() : 0; }

void RequestScheduler::runStateChanged(ScanRunState state)
{
    if (m_pageProcessing)
        m_pageProcessing->runStateChanged(state);
}

void RequestScheduler::cancelAllRequests()
{
    // Every queued, delayed and pending call of the old requests goes with the context.
    m_context = std::make_unique<QObject>();
    for (auto& [record, fetch] : m_fetches) {
        // Read before cancel, so the choice rests on how the request stood when the stop came.
        // Records whose fetch had another outcome keep their answer.
        const KstvUrlFetch::Outcome outcome = fetch->outcome();
        fetch->cancel();
        if (outcome == KstvUrlFetch::Outcome::Pending || outcome == KstvUrlFetch::Outcome::Retry
            || outcome == KstvUrlFetch::Outcome::Rendering)
            leaveUnanswered(record);
    }
    // The fetches outlive this call because one of them may be further up the call stack. The
    // queued call is not tied to m_context, so it frees them even if the scheduler is gone by
    // then.
    auto graveyard
        = std::make_shared<std::unordered_map<KstvUrl*, std::unique_ptr<KstvUrlFetch>>>(std::move(m_fetches));
    // A moved-from map is valid but its contents are unspecified, so it is cleared explicitly
    // before new fetches are stored.
    m_fetches.clear();
    MainQueue::performLater([graveyard] {});
    for (KstvUrl* record : std::as_const(m_delayed))
        leaveUnanswered(record);
    for (KstvUrl* record : std::as_const(m_remedialQueue))
        leaveUnanswered(record);
    // Their delayed retries went with the context: they are asked again when the scan goes on.
    for (KstvUrl* record : std::as_const(m_awaitingRetry))
        leaveUnanswered(record);
    m_delayed.clear();
    m_parked.clear();
    m_awaitingRetry.clear();
    m_remedialQueue.clear();
    // Records in the recheck queue were chosen but not yet sent, so they are dropped without
    // clearing the answer they have.
    m_recheckQueue.clear();
    m_recheckWalk = false;
    if (m_pageProcessing)
        m_pageProcessing->cancelAllRequests();
    if (m_watchDropped)
        m_watchDropped();
}
