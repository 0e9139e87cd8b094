#pragma once

#include "platform/Result.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <atomic>

class CookieJar;

enum class FollowRedirects { No, Yes };
enum class HandleCookies { No, Yes };
/// Whether the server's certificate must be valid (a site setting may trust invalid ones).
enum class CertificateCheck { Verify, TrustInvalid };

/// A blocking GET. Network URLs must be http or https; "file:" URLs are read from disk.
struct FetchRequest {
    /// The wire form (already percent-encoded, host in IDNA form).
    QString url;
    /// Bounds connecting, each silence and the whole fetch, every hop included.
    int timeoutSeconds = 60;
    /// Not sent when empty.
    QString userAgent;
    /// Extra request headers, sent as given (name, value).
    QList<QPair<QByteArray, QByteArray>> headers;
    /// Sends the jar's cookies for each hop and stores every Set-Cookie received.
    HandleCookies handleCookies = HandleCookies::Yes;
    /// Null means `CookieJar::shared()`.
    CookieJar* cookieJar = nullptr;
    /// Follows up to `maxRedirects` 301/302/303/307/308 hops, to http or https only.
    FollowRedirects followRedirects = FollowRedirects::No;
    int maxRedirects = 20;
    CertificateCheck certificateCheck = CertificateCheck::Verify;
    /// Bytes of body kept; the rest is dropped and `FetchResponse::truncated` set.
    qint64 maxBodyBytes = 50 * 1024 * 1024;
    /// When set and it turns true, the fetch ends soon (within about a second even while the
    /// server sends nothing) with an ErrorKind::Cancelled error. Must outlive the call.
    const std::atomic<bool>* cancel = nullptr;
};

/// The final response of a fetch (after any followed redirects).
struct FetchResponse {
    /// HTTP status; 200 for a file read from disk.
    int statusCode = 0;
    /// Headers of the final response in order, names as received.
    QList<QPair<QByteArray, QByteArray>> headers;
    /// The URL the body came from (the last hop).
    QString finalUrl;
    QByteArray body;
    /// The body was longer than `FetchRequest::maxBodyBytes` and was cut.
    bool truncated = false;
    /// Redirect hops followed, in order (the URLs redirected to).
    QList<QString> redirectChain;

    /// The first header of that name, case-insensitive; empty when absent.
    QByteArray header(const QByteArray& name) const;
    /// Every header of that name, case-insensitive, in order.
    QList<QByteArray> headerValues(const QByteArray& name) const;
};

/// Runs the request through the application's one HTTP layer (`UrlConnection` on the shared HTTP
/// threads, redirects followed hop by hop as a scan's are, the request's own headers dropped on a
/// hop to another origin) and blocks the calling thread until it ends. Any thread, with or
/// without a running event loop, once the application object exists; "file:" URLs are read
/// directly. Answers an Error for a failed connection, a time-out (ErrorKind::Timeout), a cancel
/// (ErrorKind::Cancelled), an unsupported scheme, a missing file (ErrorKind::NotFound) or too many
/// redirects; an HTTP error status is a normal response.
Result<FetchResponse> fetchSync(const FetchRequest& request);
