#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

class CookieJar;

/// One HTTP request (or a "file:" read) as `UrlConnection` sends it.
///
/// Headers keep the order they were first set in; setting a header again replaces its value in
/// place. Header names compare without regard to case.
class UrlRequest {
public:
    using Header = QPair<QByteArray, QByteArray>;

    /// The time-out used when none (or an absurd one) is given.
    static constexpr double defaultTimeoutSeconds = 60.0;
    /// The longest time-out taken as meant; anything longer, infinite, zero or negative is a
    /// mistake and gives the default.
    static constexpr double maximumTimeoutSeconds = 24 * 60 * 60;
    /// Bodies longer than this (decoded) are cut and the request fails.
    static constexpr qint64 defaultMaximumBodyBytes = 50 * 1024 * 1024;

    /// `seconds` when it is a usable time-out, else the default.
    static double sanitisedTimeoutSeconds(double seconds);

    UrlRequest() = default;
    /// A GET of `url` (the wire form: percent-encoded, host in IDNA form).
    explicit UrlRequest(QString url, double timeoutSeconds = 60.0);

    const QString& url() const { return m_url; }
    void setUrl(const QString& url) { m_url = url; }

    /// "GET", "HEAD", "POST" or any other token; upper case as given.
    const QByteArray& method() const { return m_method; }
    void setMethod(const QByteArray& method) { m_method = method; }

    /// Sent for methods other than GET and HEAD.
    const QByteArray& body() const { return m_body; }
    void setBody(const QByteArray& body) { m_body = body; }

    const QList<Header>& headers() const { return m_headers; }
    /// Replaces the value of an existing header of that name (any case), else appends it.
    void setHeader(const QByteArray& name, const QByteArray& value);
    /// Room for that many headers, for a caller about to set them one by one.
    void reserveHeaders(qsizetype count) { m_headers.reserve(count); }
    /// The value of the header of that name (any case); empty when absent.
    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
    void removeHeader(const QByteArray& name);

    /// Connect time plus idle time: the request fails when connecting takes longer, or when no
    /// byte arrives for this long. A long download that keeps moving is never cut.
    double timeoutSeconds() const { return m_timeoutSeconds; }
    void setTimeoutSeconds(double seconds) { m_timeoutSeconds = sanitisedTimeoutSeconds(seconds); }

    /// The whole request, every hop and the body included, fails with a time-out after this long
    /// even while bytes keep trickling in. 0 (the default) means ten times the time-out, and at
    /// least five minutes, so an ordinary slow download still completes.
    double deadlineSeconds() const;
    void setDeadlineSeconds(double seconds) { m_deadlineSeconds = seconds; }

    /// The request fails once more body bytes than this have arrived (counted after content
    /// decoding, so a small compressed body cannot unpack without end); reading stops there.
    qint64 maximumBodyBytes() const { return m_maximumBodyBytes; }
    void setMaximumBodyBytes(qint64 bytes) { m_maximumBodyBytes = bytes > 0 ? bytes : defaultMaximumBodyBytes; }
    /// Instead of failing, the request keeps the first `maximumBodyBytes` of a longer body and
    /// finishes (`UrlConnection::bodyWasCut` tells). Off by default.
    bool cutsLongBody() const { return m_cutLongBody; }
    void setCutsLongBody(bool on) { m_cutLongBody = on; }

    /// Whether the cookie jar adds its cookies and keeps the cookies the server sets (every hop).
    bool handlesCookies() const { return m_handleCookies; }
    void setHandlesCookies(bool on) { m_handleCookies = on; }
    /// The jar used when cookies are handled; null means `CookieJar::shared()`.
    CookieJar* cookieJar() const { return m_cookieJar; }
    void setCookieJar(CookieJar* jar) { m_cookieJar = jar; }

    /// Accepts a server certificate that fails verification (expired, self-signed, wrong host).
    bool trustsInvalidCertificate() const { return m_trustInvalidCertificate; }
    void setTrustsInvalidCertificate(bool on) { m_trustInvalidCertificate = on; }

    /// Whether a "file:" URL may be read. Off by default, and always off in the request proposed
    /// for a redirect, so that no server can make the layer read a local file.
    bool allowsFileUrls() const { return m_allowFileUrls; }
    void setAllowsFileUrls(bool on) { m_allowFileUrls = on; }

    /// Redirects followed before the connection fails with the too-many-redirects error.
    int maximumRedirects() const { return m_maximumRedirects; }
    void setMaximumRedirects(int count) { m_maximumRedirects = count; }

private:
    QString m_url;
    QByteArray m_method = "GET";
    QByteArray m_body;
    QList<Header> m_headers;
    double m_timeoutSeconds = defaultTimeoutSeconds;
    double m_deadlineSeconds = 0;
    qint64 m_maximumBodyBytes = defaultMaximumBodyBytes;
    bool m_handleCookies = false;
    CookieJar* m_cookieJar = nullptr;
    bool m_trustInvalidCertificate = false;
    bool m_allowFileUrls = false;
    bool m_cutLongBody = false;
    int m_maximumRedirects = 20;
};
