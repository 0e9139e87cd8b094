#pragma once

#include "platform/UrlConnectionDelegate.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class KstvUrl;
class Url;
class UrlConnection;

/// Shows step by step what happens when one URL of the results is requested: the request, each
/// redirect, authentication questions, the response and its headers, the data, meta refreshes
/// followed and failures, and on demand the source of every page fetched. Its requests are its own:
/// nothing of the scan or of the record changes. Passwords in URLs and the values of cookie and
/// authorization headers never appear in the trace. Main thread only.
class TrvnConnectionTrace final : public UrlConnectionDelegate {
public:
    /// Meta refreshes followed before the trace gives up.
    static constexpr int maximumRefreshes = 20;
    /// The most of one page body the source shows.
    static constexpr qsizetype maximumSourceBytes = 500000;
    /// A page without a content type is read only up to this declared length.
    static constexpr qint64 maximumPageBytes = 4194304;

    /// `userAgent`: the agent sent (none when empty).
    explicit TrvnConnectionTrace(QString userAgent);
    ~TrvnConnectionTrace() override;
    TrvnConnectionTrace(const TrvnConnectionTrace&) = delete;
    TrvnConnectionTrace& operator=(const TrvnConnectionTrace&) = delete;

    /// Starts the trace of `record`. `scan` is the generation of the scan that holds it (see
    /// `KstvScanStore::generation`): once that scan is thrown away the trace no longer hands the
    /// record out, and goes on from what it took from the record at the start.
    void sendAsyncServerRequest(KstvUrl* record, std::optional<std::weak_ptr<const void>> scan = std::nullopt);
    /// Requests one URL (also each meta refresh followed).
    void sendAsyncServerRequestToURL(const Url& url);
    /// Appends the source of every page fetched since the last display.
    void displayCode();
    /// Moves the current body into the joined bodies.
    void clearData();
    bool getIsPDF() const;
    int getRedirectCount() const { return m_redirectCount; }
    void incRedirectCount() { ++m_redirectCount; }

    /// The record being traced; null once the scan that held it is gone.
    KstvUrl* lcurl() const;
    void setLcurl(KstvUrl* record);
    QString trace() const { return m_trace; }
    void setTrace(const QString& trace) { m_trace = trace; }
    /// Where the trace is shown: called with the whole trace text after every entry.
    void setTv(std::function<void(const QString&)> tv) { m_tv = std::move(tv); }
    /// Whether a request of the trace is still running.
    bool isRunning() const;

    /// The printed form of response headers, cookie and authorization values masked.
    static QString printedHeaders(const UrlResponse& response);

    // UrlConnectionDelegate.
    std::optional<UrlRequest> willSendRequest(
        UrlConnection* connection, const UrlRequest& request, const UrlResponse* redirectResponse) override;
    ChallengeAnswer didReceiveChallenge(UrlConnection* connection, const AuthenticationChallenge& challenge) override;
    void didReceiveResponse(UrlConnection* connection, const UrlResponse& response) override;
    void didReceiveData(UrlConnection* connection, const QByteArray& data) override;
    void didFinishLoading(UrlConnection* connection) override;
    void didFailWithError(UrlConnection* connection, const UrlError& error) override;

private:
    void append(const QString& entry);
    void cancel();

    QString m_userAgent;
    std::optional<QByteArray> m_data;
    std::optional<QByteArray> m_amalgamatedData;
    std::int32_t m_redirectCount = 0;
    QString m_redirectURL;
    KstvUrl* m_lcurl = nullptr;
    std::optional<std::weak_ptr<const void>> m_scan;
    /// What the trace needs of the record, taken when it starts: the record may be gone before the
    /// trace's requests end.
    struct Traced {
        QString linkUrl;
        QString actualLinkUrl;
        QString referer;
        bool internal = false;
        bool pdf = false;
    };
    std::optional<Traced> m_traced;
    QString m_trace;
    std::function<void(const QString&)> m_tv;
    std::unique_ptr<UrlConnection> m_connection;
};
