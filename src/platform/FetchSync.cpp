#include "platform/FetchSync.h"

#include "platform/CookieJar.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace {

void ensureCurlInitialised()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The one place where libcurl's codes become our error kinds and texts.
Error errorFromCurl(CURLcode code, const char* detail)
{
    ErrorKind kind = ErrorKind::Network;
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        kind = ErrorKind::Timeout;
        break;
    case CURLE_UNSUPPORTED_PROTOCOL:
        kind = ErrorKind::Unsupported;
        break;
    case CURLE_URL_MALFORMAT:
        kind = ErrorKind::InvalidInput;
        break;
    case CURLE_ABORTED_BY_CALLBACK:
        kind = ErrorKind::Cancelled;
        break;
    case CURLE_OUT_OF_MEMORY:
    case CURLE_FAILED_INIT:
        kind = ErrorKind::Internal;
        break;
    default:
        break;
    }
    QString message;
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        message = QStringLiteral("A server with the specified hostname could not be found.");
        break;
    case CURLE_COULDNT_CONNECT:
        message = QStringLiteral("Could not connect to the server.");
        break;
    case CURLE_OPERATION_TIMEDOUT:
        message = QStringLiteral("The request timed out.");
        break;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
        message = QStringLiteral("The certificate for this server is invalid.");
        break;
    case CURLE_SSL_CONNECT_ERROR:
        message = QStringLiteral("A secure connection to the server could not be made.");
        break;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
        message = QStringLiteral("The network connection was lost.");
        break;
    case CURLE_TOO_MANY_REDIRECTS:
        message = QStringLiteral("Too many HTTP redirects.");
        break;
    case CURLE_UNSUPPORTED_PROTOCOL:
        message = QStringLiteral("Unsupported URL.");
        break;
    case CURLE_URL_MALFORMAT:
        message = QStringLiteral("Badly formed URL.");
        break;
    default:
        message = QString::fromUtf8(curl_easy_strerror(code));
        break;
    }
    if (detail && *detail)
        message += QStringLiteral(" (%1)").arg(QString::fromUtf8(detail).trimmed());
    return makeError(kind, message);
}

const QByteArray& noProxyList()
{
    static const QByteArray list = [] {
        QByteArray hosts = "127.0.0.1,localhost,::1";
        for (const char* variable : { "no_proxy", "NO_PROXY" }) {
            const QByteArray user = qgetenv(variable).trimmed();
            if (!user.isEmpty())
                return user == "*" ? user : hosts + ',' + user;
        }
        return hosts;
    }();
    return list;
}

struct Transfer {
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    qint64 maxBodyBytes = 0;
    bool truncated = false;
};

size_t writeBody(char* data, size_t size, size_t count, void* userData)
{
    auto* transfer = static_cast<Transfer*>(userData);
    const size_t bytes = size * count;
    const qint64 room = transfer->maxBodyBytes - transfer->body.size();
    if (qint64(bytes) > room) {
        transfer->body.append(data, qsizetype(std::max<qint64>(room, 0)));
        transfer->truncated = true;
        return 0; // stops the transfer; the caller turns the write error back into success
    }
    transfer->body.append(data, qsizetype(bytes));
    return bytes;
}

size_t readHeader(char* data, size_t size, size_t count, void* userData)
{
    auto* transfer = static_cast<Transfer*>(userData);
    const size_t bytes = size * count;
    const QByteArray line = QByteArray(data, qsizetype(bytes)).trimmed();
    // A status line starts the headers of a new response (an interim 1xx, or a proxy's answer).
    if (line.startsWith("HTTP/")) {
        transfer->headers.clear();
        return bytes;
    }
    const qsizetype colon = line.indexOf(':');
    if (colon > 0)
        transfer->headers.append({ line.left(colon).trimmed(), line.mid(colon + 1).trimmed() });
    return bytes;
}

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

bool isRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool isNetworkScheme(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == u"http" || scheme == u"https";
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

Result<FetchResponse> fetchOnce(
    const QUrl& url, const QByteArray& wireUrl, const FetchRequest& request, const QDeadlineTimer& deadline)
{
    std::unique_ptr<CURL, CurlDeleter> handle(curl_easy_init());
    if (!handle)
        return makeError(ErrorKind::Internal, QStringLiteral("Could not start a network transfer."));
    CURL* curl = handle.get();

    Transfer transfer;
    transfer.maxBodyBytes = request.maxBodyBytes;
    char errorText[CURL_ERROR_SIZE] = {};

    curl_slist* rawHeaders = nullptr;
    for (const auto& [name, value] : request.headers)
        rawHeaders = curl_slist_append(rawHeaders, QByteArray(name + ": " + value).constData());
    if (request.handleCookies == HandleCookies::Yes) {
        CookieJar& jar = request.cookieJar ? *request.cookieJar : CookieJar::shared();
        const QByteArray cookies = jar.cookieHeaderFor(url);
        if (!cookies.isEmpty())
            rawHeaders = curl_slist_append(rawHeaders, QByteArray("Cookie: " + cookies).constData());
    }
    std::unique_ptr<curl_slist, SlistDeleter> headerList(rawHeaders);

    const long remainingMs = long(std::max<qint64>(deadline.remainingTime(), 1));
    const QByteArray userAgent = request.userAgent.toUtf8();

    curl_easy_setopt(curl, CURLOPT_URL, wireUrl.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Worker threads must not get signals from the resolver.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, remainingMs);
    // A proxy from the environment must never see loopback traffic (local test servers, local sites);
    // the user's own exceptions still hold.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, noProxyList().constData());
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, readHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    if (request.certificateCheck == CertificateCheck::TrustInvalid) {
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 0L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 0L);
    }
    if (!userAgent.isEmpty())
        curl_easy_setopt(curl, CURLOPT_USERAGENT, userAgent.constData());
    if (headerList)
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headerList.get());

    const CURLcode code = curl_easy_perform(curl);
    if (code != CURLE_OK && !(code == CURLE_WRITE_ERROR && transfer.truncated))
        return errorFromCurl(code, errorText);

    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    FetchResponse response;
    response.statusCode = int(status);
    response.headers = std::move(transfer.headers);
    response.body = std::move(transfer.body);
    response.truncated = transfer.truncated;
    response.finalUrl = QString::fromUtf8(wireUrl);
    return response;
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
    QUrl url(request.url);
    if (!url.isValid() || url.scheme().isEmpty())
        return makeError(ErrorKind::InvalidInput, QStringLiteral("Badly formed URL."));
    if (url.scheme().compare(u"file", Qt::CaseInsensitive) == 0)
        return fetchFile(url, request);
    if (!isNetworkScheme(url))
        return makeError(ErrorKind::Unsupported, QStringLiteral("Unsupported URL."));
    ensureCurlInitialised();

    CookieJar& jar = request.cookieJar ? *request.cookieJar : CookieJar::shared();
    const QDeadlineTimer deadline(qint64(std::max(request.timeoutSeconds, 1)) * 1000);
    QList<QString> chain;
    // The first hop goes out exactly as the caller encoded it.
    QByteArray wireUrl = request.url.toUtf8();
    for (;;) {
        Result<FetchResponse> hop = fetchOnce(url, wireUrl, request, deadline);
        if (!hop)
            return hop;
        FetchResponse& response = hop.value();
        if (request.handleCookies == HandleCookies::Yes)
            jar.storeFromResponse(url, response.headerValues("Set-Cookie"));

        const QByteArray location = response.header("Location");
        if (request.followRedirects == FollowRedirects::No || !isRedirectStatus(response.statusCode)
            || location.isEmpty()) {
            response.redirectChain = chain;
            return hop;
        }
        if (chain.size() >= request.maxRedirects)
            return makeError(ErrorKind::Network, QStringLiteral("Too many HTTP redirects."));
        const QUrl next = url.resolved(QUrl::fromEncoded(location));
        if (!next.isValid() || !isNetworkScheme(next))
            return makeError(ErrorKind::Unsupported,
                QStringLiteral("A redirect leads to an unsupported URL: %1").arg(QString::fromUtf8(location)));
        if (deadline.hasExpired())
            return makeError(ErrorKind::Timeout, QStringLiteral("The request timed out."));
        url = next;
        wireUrl = url.toEncoded(QUrl::RemoveFragment);
        chain.append(QString::fromUtf8(wireUrl));
    }
}
