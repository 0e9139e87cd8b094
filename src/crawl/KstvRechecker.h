#pragma once

#include "platform/UrlConnectionDelegate.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class CheckListener;
class KstvUrl;
struct ScanSettings;
class UrlConnection;

/// Requests one URL record again outside the scan machinery, updates its status from the answer
/// (and tells `listener`, which keeps its bad flag) and posts "KstvUrlStatusUpdated" with itself as the object.
/// Like the crawl it requests web URLs only, and files of a local scan. Made by the by-page view's recheck
/// queue and the link inspector; it lives while its request runs. Main thread only.
class KstvRechecker final : public UrlConnectionDelegate {
public:
    /// Animates (true) or stops (false) a progress spinner of the view that made the rechecker.
    using Spinner = std::function<void(bool)>;

    /// Redirects followed before the request is given up.
    static constexpr int maximumRedirects = 101;

    /// `settings` are those of the scan the record belongs to: the recheck asks as the scan did
    /// (time-out, user agent, cookies, and for the site's own URLs its headers and certificate
    /// trust), so that an answer the scan got is not turned into an error by asking differently.
    /// `listener` (may be null) hears of the new status at once.
    KstvRechecker(
        KstvUrl* record, Spinner progIndicator, const ScanSettings& settings, CheckListener* listener = nullptr);
    ~KstvRechecker() override;
    KstvRechecker(const KstvRechecker&) = delete;
    KstvRechecker& operator=(const KstvRechecker&) = delete;

    /// Runs once, on a later pass, when the request has ended in any way (the holder may then
    /// delete the rechecker).
    void setOnEnded(std::function<void(KstvRechecker*)> onEnded) { m_onEnded = std::move(onEnded); }

    /// Clears the record's status, sends the request and starts the spinner.
    void go();
    void sendAsyncServerRequest();
    /// The view is closing: later answers animate nothing.
    void forgetProgIndicator() { m_progIndicator = nullptr; }

    KstvUrl* lcurl() const { return m_lcurl; }
    int numberOfRedirects() const { return m_numberOfRedirects; }
    /// The request last sent; none before `sendAsyncServerRequest` made one.
    std::optional<UrlRequest> request() const { return m_request; }

    // UrlConnectionDelegate.
    std::optional<UrlRequest> willSendRequest(
        UrlConnection* connection, const UrlRequest& request, const UrlResponse* redirectResponse) override;
    void didReceiveResponse(UrlConnection* connection, const UrlResponse& response) override;
    void didReceiveData(UrlConnection*, const QByteArray&) override { }
    void didFinishLoading(UrlConnection*) override { }
    void didFailWithError(UrlConnection* connection, const UrlError& error) override;

private:
    void animate(bool on);
    /// Tells the listener that the record's status changed.
    void statusChanged();
    void finish(bool notify);

    std::int32_t m_numberOfRedirects = 0;
    KstvUrl* m_lcurl;
    CheckListener* m_listener;
    Spinner m_progIndicator;
    double m_timeoutSeconds;
    QString m_userAgent;
    QString m_defaultLocalFileName;
    QList<QPair<QString, QString>> m_customHeaders;
    bool m_handleCookies;
    bool m_trustInvalidCertificate;
    bool m_compatibilityMapping;
    std::unique_ptr<UrlConnection> m_connection;
    std::optional<UrlRequest> m_request;
    std::function<void(KstvRechecker*)> m_onEnded;
    std::unique_ptr<QObject> m_context;
};
