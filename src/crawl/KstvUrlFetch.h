#pragma once

#include "platform/UrlConnection.h"
#include "platform/UrlConnectionDelegate.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

struct ScanSettings;
class FetchReceiver;
class KstvUrl;
struct KstvUrlRules;

/// One request of a URL record: the connection's delegate, bound to the record and to the
/// receiver (the scheduler) that started it.
///
/// It writes what the answer means onto the record (hops, status, content flags, sizes, times,
/// body) and ends the request in exactly one of three ways towards the receiver: done
/// (`fetchDone`, `fetchPageArrived` for a finished page, then `fetchSlotFreed` on a later pass),
/// retry (`fetchRetry`, at once, on a later pass or after a delay) or hand-over to the JavaScript
/// renderer. Settings come from the fetch's own snapshot; what the request changes in the scan
/// (a record filed anew, the start's domain, an insecure redirect, the trace) and the questions
/// about the scan as it stands (stopped, robots.txt, scope) go to the receiver. A fetch without a
/// receiver (the page viewer) goes through every callback and reports to no one.
///
/// Every deferred call is tied to `context`: destroying it (a pause, a new scan) drops them all,
/// so an old answer never reaches a new scan or a freed record. Main thread only.
class KstvUrlFetch final : public UrlConnectionDelegate {
public:
    /// How the request ended.
    enum class Outcome {
        /// Still waiting for callbacks.
        Pending,
        Done,
        Retry,
        /// Handed to the JavaScript renderer.
        Rendering,
        /// Cancelled from outside (pause, new scan, end-of-scan time-out).
        Cancelled,
    };

    /// `onEnded` runs once, on a later pass, when the request has ended in any way.
    KstvUrlFetch(KstvUrl& record, FetchReceiver* receiver, std::shared_ptr<const ScanSettings> settings,
        QObject* context, std::function<void(KstvUrlFetch*)> onEnded = {});
    ~KstvUrlFetch() override;
    KstvUrlFetch(const KstvUrlFetch&) = delete;
    KstvUrlFetch& operator=(const KstvUrlFetch&) = delete;

    /// Empties the record's body and starts `request`. `customHeaderNames` are header names whose
    /// values are stripped when a redirect leaves the host.
    void start(const UrlRequest& request, const QStringList& customHeaderNames = {});
    /// Stops the request; no callback and no receiver call of it arrives afterwards.
    void cancel();

    KstvUrl& record() const { return m_record; }
    Outcome outcome() const { return m_outcome; }
    /// The connection, while there is one.
    UrlConnection* connection() const { return m_connection.get(); }
    /// Credentials offered by this request (at most one).
    int credentialsOffered() const { return m_credentialsOffered; }

    /// Hands the page to the renderer: called when the body is wanted and the record keeps a
    /// render request; answers whether the renderer took the page. Otherwise the connection reads
    /// the body.
    void setRenderer(std::function<bool(KstvUrlFetch&)> render) { m_render = std::move(render); }

    // UrlConnectionDelegate.
    std::optional<UrlRequest> willSendRequest(
        UrlConnection* connection, const UrlRequest& request, const UrlResponse* redirectResponse) override;
    ChallengeAnswer didReceiveChallenge(UrlConnection* connection, const AuthenticationChallenge& challenge) override;
    void didReceiveResponse(UrlConnection* connection, const UrlResponse& response) override;
    void didReceiveData(UrlConnection* connection, const QByteArray& data) override;
    void didFinishLoading(UrlConnection* connection) override;
    void didFailWithError(UrlConnection* connection, const UrlError& error) override;

    /// Runs `call` on the main thread no sooner than `seconds` from now, unless `context` is gone
    /// by then. (Coarse timers may fire early, and a delay a server asked for is a minimum.)
    static void performAfter(double seconds, QObject* context, std::function<void()> call);

    /// A client redirect seen by the renderer.
    void rendererWillPerformRedirectToUrl(const QString& url);

private:
    bool stopped() const;
    /// The scan's rules for the record's own operations; a record of no scan's without a receiver.
    KstvUrlRules recordRules() const;
    std::uint64_t detectedEncoding() const;
    /// Whether trace lines are kept (the starting URL's): build a line only then.
    bool tracing() const;
    void trace(const QString& line) const;
    bool isHead() const;
    void cancelConnection();
    /// Sets the outcome and queues `onEnded`, then `then`, in one call for a later pass.
    void end(Outcome outcome, std::function<void()> then = {});
    /// `fetchDone` now, `fetchPageArrived` when asked, `fetchSlotFreed` on a later pass.
    void done(bool extractLinks);
    /// `fetchDone` and `fetchSlotFreed` both on a later pass (the redirect callback's endings).
    void doneLater();
    void retryLater();
    void retryAfter(double seconds);
    void retryNow();
    /// Response steps; answer false when the response was consumed (retry or end).
    bool followRefreshHeader(const UrlResponse& response);
    void classifyContent(const UrlResponse& response);
    void classifyContentType(const UrlResponse& response);
    /// Whether the record was asked for as an image: an img element's source, an image extension,
    /// or an image by an earlier answer.
    bool askedForAsImage() const;
    /// Makes the record an image whatever the type of its answer.
    void classifyAsImage();
    bool setStatusAndEarlyRetries(const UrlResponse& response);
    void decideBody();
    bool handleRateLimit();
    bool followMetaRefresh();

    KstvUrl& m_record;
    FetchReceiver* m_receiver;
    /// Kept while the fetch runs: a new scan takes a snapshot of its own, never this one.
    std::shared_ptr<const ScanSettings> m_settings;
    QPointer<QObject> m_context;
    std::function<void(KstvUrlFetch*)> m_onEnded;
    std::function<bool(KstvUrlFetch&)> m_render;
    std::unique_ptr<UrlConnection> m_connection;
    QStringList m_customHeaderNames;
    QByteArray m_method;
    Outcome m_outcome = Outcome::Pending;
    int m_credentialsOffered = 0;
};
