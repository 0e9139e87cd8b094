#include "platform/FetchSync.h"

#include "platform/CookieJar.h"
#include "platform/CurlTransferOptions.h"
#include "platform/UrlError.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <utility>

namespace {

void ensureCurlInitialised()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// One easy handle per thread, kept between fetches: making one costs several allocations and
// libcurl's setup of its defaults, and the handle keeps the thread's connections for the next
// fetch of the same server. It is reset after every transfer, so nothing of one request
// (headers, credentials, body) reaches the next.
class ThreadEasyHandle {
public:
    ~ThreadEasyHandle()
    {
        if (m_easy)
            curl_easy_cleanup(m_easy);
    }

    CURL* take()
    {
        if (!m_easy)
            m_easy = curl_easy_init();
        return std::exchange(m_easy, nullptr);
    }

    void giveBack(CURL* easy)
    {
        curl_easy_reset(easy);
        if (m_easy)
            curl_easy_cleanup(m_easy);
        m_easy = easy;
    }

private:
    CURL* m_easy = nullptr;
};

thread_local ThreadEasyHandle threadEasyHandle;

struct EasyHandleLease {
    CURL* easy = threadEasyHandle.take();
    ~EasyHandleLease()
    {
        if (easy)
            threadEasyHandle.giveBack(easy);
    }
};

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

// libcurl calls this often while data flows and about once a second while it waits; a non-zero
// answer ends the transfer with CURLE_ABORTED_BY_CALLBACK.
int checkCancel(void* userData, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<const std::atomic<bool>*>(userData)->load(std::memory_order_relaxed) ? 1 : 0;
}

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
    const EasyHandleLease lease;
    CURL* curl = lease.easy;
    if (!curl)
        return UrlError::withCode(UrlError::Unknown, request.url)
            .toError(QStringLiteral("Could not start a network transfer."));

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

    CurlTransferOptions::applyCommon(curl, wireUrl);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, remainingMs);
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
    if (request.cancel) {
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, checkCancel);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(request.cancel));
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    }

    const CURLcode code = curl_easy_perform(curl);
    if (code != CURLE_OK && !(code == CURLE_WRITE_ERROR && transfer.truncated))
        return UrlError::fromCurlCode(code, QString::fromUtf8(wireUrl)).toError(QString::fromUtf8(errorText));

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
        return UrlError::withCode(UrlError::BadUrl, request.url).toError();
    if (url.scheme().compare(u"file", Qt::CaseInsensitive) == 0)
        return fetchFile(url, request);
    if (!isNetworkScheme(url))
        return UrlError::withCode(UrlError::UnsupportedUrl, request.url).toError();
    ensureCurlInitialised();

    CookieJar& jar = request.cookieJar ? *request.cookieJar : CookieJar::shared();
    const QDeadlineTimer deadline(qint64(std::max(request.timeoutSeconds, 1)) * 1000);
    QList<QString> chain;
    // The first hop goes out exactly as the caller encoded it.
    QByteArray wireUrl = request.url.toUtf8();
    for (;;) {
        if (request.cancel && request.cancel->load())
            return UrlError::withCode(UrlError::Cancelled, QString::fromUtf8(wireUrl)).toError();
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
            return UrlError::withCode(UrlError::TooManyRedirects, QString::fromUtf8(wireUrl)).toError();
        const QUrl next = url.resolved(QUrl::fromEncoded(location));
        if (!next.isValid() || !isNetworkScheme(next))
            return makeError(ErrorKind::Unsupported,
                QStringLiteral("A redirect leads to an unsupported URL: %1").arg(QString::fromUtf8(location)));
        if (deadline.hasExpired())
            return UrlError::withCode(UrlError::TimedOut, QString::fromUtf8(wireUrl)).toError();
        url = next;
        wireUrl = url.toEncoded(QUrl::RemoveFragment);
        chain.append(QString::fromUtf8(wireUrl));
    }
}
