#pragma once

#include "platform/UrlConnectionDelegate.h"
#include "platform/UrlRequest.h"
#include "platform/UrlResponse.h"

#include <QObject>

#include <atomic>
#include <memory>
#include <optional>

/// An asynchronous HTTP(S) request, or a read of a local file, that reports to a delegate.
///
/// The transfer runs on the HTTP thread of the shared libcurl multi handle; what it receives is
/// delivered on the main thread's event loop. Redirects are followed by the connection itself,
/// hop by hop, asking the delegate each time; cookies of every hop go to the cookie jar when the request handles
/// cookies. Nothing is cached; loopback addresses never go through a proxy; only http and https go to the network, and
/// "file:" only when the request allows it. The request goes out with exactly the headers it holds, plus "Host" when it
/// names none, "Content-Length" for a body, "Content-Type: application/x-www-form-urlencoded" for a POST body without
/// one, and "Cookie" from the jar. Bodies arrive decoded whatever "Accept-Encoding" asked for.
///
/// Create, use and delete it on the main thread only, unless it runs with `runOnThisThread`: then
/// on that one thread. The delegate must outlive it or cancel it.
class UrlConnection : public QObject {
    Q_OBJECT

public:
    enum class State {
        /// Made, not started.
        Idle,
        /// Started; callbacks are still to come.
        Running,
        /// The finish or failure callback has been delivered.
        Finished,
        /// Cancelled by the caller or by a challenge answer; nothing more is delivered.
        Cancelled,
    };

    UrlConnection(
        UrlRequest request, UrlConnectionDelegate* delegate, qint32 identifier = 0, QObject* parent = nullptr);
    /// Cancels a connection still running.
    ~UrlConnection() override;

    /// Starts the request; the first callback comes from a later pass of the event loop.
    /// Starting twice does nothing.
    void start();
    /// Stops the request and drops callbacks already queued: none arrives after this call.
    /// Safe from inside any callback and more than once.
    void cancel();
    /// Instead of `start`, for a blocking caller: runs the request to its end on the calling
    /// thread, any thread, with or without an event loop (a worker, or a headless program's own
    /// thread), on the same HTTP threads as every other request. Every callback arrives on this
    /// thread, inside this call, in the order `start` gives them. When `cancelFlag` (may be null)
    /// turns true the request is cancelled within about a tenth of a second and the call returns.
    /// The delegate must not delete the connection.
    void runOnThisThread(const std::atomic<bool>* cancelFlag = nullptr);
    /// Whether the request finished with a body cut at its limit (`UrlRequest::cutsLongBody`).
    bool bodyWasCut() const;

    State state() const;
    /// The integer the creator gave the connection (the crawl gives 16).
    qint32 getIdentifier() const;
    const UrlRequest& originalRequest() const;
    /// The request of the current hop (the last one sent, after redirects).
    const UrlRequest& currentRequest() const;
    /// The response delivered to the delegate, once there is one.
    const std::optional<UrlResponse>& response() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
