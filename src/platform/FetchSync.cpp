#include "platform/FetchSync.h"

#include "platform/UrlConnection.h"
#include "platform/UrlConnectionDelegate.h"
#include "platform/UrlError.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

bool isNetworkScheme(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == u"http" || scheme == u"https";
}

bool keepsOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(-1) == b.port(-1);
}

Result<FetchResponse> fetchFile(const QUrl& url, const FetchRequest& request)
{
    const QString path = url.toLocalFile();
    const QFileInfo info(path);
    if (!info.exists())
        return makeError(ErrorKind::NotFound, QStringLiteral("The file “%1” doesn’t exist.").arg(path));
    if (info.isDir())
        return makeError(ErrorKind::InvalidInput, QStringLiteral("“%1” is a folder, not a file.").arg(path));
    // A device or a pipe may never end, or block the open itself.
    if (!info.isFile())
        return makeError(ErrorKind::InvalidInput, QStringLiteral("“%1” is not a regular file.").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return makeError(ErrorKind::Io, QStringLiteral("Could not read “%1”: %2").arg(path, file.errorString()));
    FetchResponse response;
    response.statusCode = 200;
    response.finalUrl = request.url;
    response.body = file.read(request.maxBodyBytes);
    response.truncated = !file.atEnd();
    return response;
}

// Collects one blocking request's answer, and follows its redirects as a scan follows those of
// its pages: hop by hop through the connection, its own headers kept to their origin.
class BlockingReceiver final : public UrlConnectionDelegate {
public:
    explicit BlockingReceiver(const FetchRequest& request)
        : m_request(request)
    {
    }

    std::optional<UrlRequest> willSendRequest(
        UrlConnection* connection, const UrlRequest& request, const UrlResponse* redirectResponse) override
    {
        if (!redirectResponse)
            return request;
        if (m_request.followRedirects == FollowRedirects::No)
            return std::nullopt;
        UrlRequest next = request;
        // A site's own headers (a key, a gate) are meant for the site, not for wherever it sends
        // the request next; the connection already drops credentials and cookies there.
        if (!keepsOrigin(QUrl(connection->currentRequest().url()), QUrl(request.url()))) {
            for (const auto& [name, value] : m_request.headers)
                next.removeHeader(name);
        }
        m_chain.append(request.url());
        return next;
    }

    void didReceiveResponse(UrlConnection*, const UrlResponse& response) override
    {
        m_response.statusCode = response.statusCode();
        m_response.headers = response.rawHeaders();
        m_response.finalUrl = response.url();
    }

    void didReceiveData(UrlConnection*, const QByteArray& data) override { m_response.body.append(data); }

    void didFinishLoading(UrlConnection* connection) override
    {
        m_response.truncated = connection->bodyWasCut();
        m_response.redirectChain = m_chain;
        m_finished = true;
    }

    void didFailWithError(UrlConnection*, const UrlError& error) override { m_error = error; }

    Result<FetchResponse> result(const UrlConnection& connection)
    {
        if (m_finished)
            return std::move(m_response);
        if (m_error)
            return m_error->toError();
        if (connection.state() == UrlConnection::State::Cancelled)
            return UrlError::withCode(UrlError::Cancelled, connection.currentRequest().url()).toError();
        return UrlError::withCode(UrlError::Unknown, connection.currentRequest().url()).toError();
    }

private:
    const FetchRequest& m_request;
    FetchResponse m_response;
    QList<QString> m_chain;
    std::optional<UrlError> m_error;
    bool m_finished = false;
};

UrlRequest connectionRequest(const FetchRequest& request)
{
    const int seconds = std::max(request.timeoutSeconds, 1);
    UrlRequest wire(request.url, seconds);
    // The time-out bounds the whole fetch, every hop and the body, as a caller waiting on it
    // expects; a stall is cut after the same time.
    wire.setDeadlineSeconds(seconds);
    // What libcurl sent by itself before this went through the connection; some servers answer
    // a request without it differently.
    wire.setHeader("Accept", "*/*");
    if (!request.userAgent.isEmpty())
        wire.setHeader("User-Agent", request.userAgent.toUtf8());
    for (const auto& [name, value] : request.headers)
        wire.setHeader(name, value);
    wire.setHandlesCookies(request.handleCookies == HandleCookies::Yes);
    wire.setCookieJar(request.cookieJar);
    wire.setTrustsInvalidCertificate(request.certificateCheck == CertificateCheck::TrustInvalid);
    wire.setMaximumRedirects(request.maxRedirects);
    wire.setMaximumBodyBytes(request.maxBodyBytes);
    wire.setCutsLongBody(true);
    return wire;
}

} // namespace

QByteArray FetchResponse::header(const QByteArray& name) const
{
    for (const auto& [headerName, value] : headers) {
        if (headerName.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QList<QByteArray> FetchResponse::headerValues(const QByteArray& name) const
{
    QList<QByteArray> values;
    for (const auto& [headerName, value] : headers) {
        if (headerName.compare(name, Qt::CaseInsensitive) == 0)
            values.append(value);
    }
    return values;
}

Result<FetchResponse> fetchSync(const FetchRequest& request)
{
    const QUrl url(request.url);
    if (!url.isValid() || url.scheme().isEmpty())
        return UrlError::withCode(UrlError::BadUrl, request.url).toError();
    if (url.scheme().compare(u"file", Qt::CaseInsensitive) == 0)
        return fetchFile(url, request);
    if (!isNetworkScheme(url))
        return UrlError::withCode(UrlError::UnsupportedUrl, request.url).toError();
    if (request.cancel && request.cancel->load())
        return UrlError::withCode(UrlError::Cancelled, request.url).toError();

    BlockingReceiver receiver(request);
    UrlConnection connection(connectionRequest(request), &receiver);
    connection.runOnThisThread(request.cancel);
    return receiver.result(connection);
}
