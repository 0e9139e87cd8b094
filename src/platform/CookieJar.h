#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QString>
#include <QUrl>

/// One stored cookie (RFC 6265 section 5.3 storage model, without the creation-order details
/// nobody relies on).
struct Cookie {
    QString name;
    QString value;
    /// Lower-case host or domain, without a leading dot.
    QString domain;
    QString path;
    /// Invalid for a session cookie.
    QDateTime expires;
    /// Sent only to exactly `domain` (no Domain attribute was given).
    bool hostOnly = true;
    bool secure = false;
    bool httpOnly = false;
    QDateTime created;

    bool isSession() const { return !expires.isValid(); }
    bool isExpired(const QDateTime& now) const { return expires.isValid() && expires <= now; }
};

/// The process-wide cookie store shared by synchronous fetches and the crawl's connections.
/// Thread-safe: every member may be called from any thread.
class CookieJar {
public:
    CookieJar() = default;
    CookieJar(const CookieJar&) = delete;
    CookieJar& operator=(const CookieJar&) = delete;

    /// The jar every fetch uses unless told otherwise.
    static CookieJar& shared();

    /// Stores (or replaces, or with a past expiry deletes) the cookie of one Set-Cookie header
    /// value received from `url`. Answers false when the cookie was rejected (malformed, or a
    /// Domain attribute that does not cover the host).
    bool storeFromHeader(const QUrl& url, const QByteArray& setCookieValue);
    /// Every Set-Cookie value of a response, in order.
    void storeFromResponse(const QUrl& url, const QList<QByteArray>& setCookieValues);

    /// The value of the Cookie request header for `url` ("" when no cookie applies); cookies with
    /// longer paths first, as RFC 6265 section 5.4 asks.
    QByteArray cookieHeaderFor(const QUrl& url) const;
    /// The unexpired cookies that would be sent to `url`.
    QList<Cookie> cookiesFor(const QUrl& url) const;

    /// Every unexpired cookie, ordered by domain, path and name.
    QList<Cookie> allCookies() const;
    /// Removes the cookie with the same name, domain and path; answers whether one was removed.
    bool remove(const Cookie& cookie);
    void clear();
    /// Adds or replaces a cookie as it stands (for restoring a saved jar and for tests).
    void insert(const Cookie& cookie);

private:
    mutable QMutex m_mutex;
    QList<Cookie> m_cookies;
};
