#include "platform/FtpTransfer.h"

#include "platform/CurlTransferOptions.h"
#include "platform/Log.h"
#include "platform/Percent.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace {

void ensureCurlInitialised()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

constexpr long uploadLimitMs = 30'000;
constexpr long settingsTestConnectSeconds = 5;
constexpr long listingConnectSeconds = 10;
// The command-line tool these exchanges stand in for waits for a silent server without end; a
// worker thread must come back, so a server that stops answering ends the exchange.
constexpr long silentServerSeconds = 30;

// RFC 3986 section 3.3 "pchar" without ";": libcurl reads ";type=" at the end of an FTP path
// as the transfer type, so a name holding ";" must keep it escaped.
const Percent::CharacterSet& segmentAllowed()
{
    static const Percent::CharacterSet set
        = Percent::CharacterSet("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789")
              .with("-._~!$&'()*+,=:@");
    return set;
}

struct Credentials {
    QByteArray userName;
    QByteArray password;
};

// What an endpoint resolves to: the directory URL (without user information) and the
// credentials to hand to libcurl.
struct Target {
    QString directoryUrl;
    Credentials credentials;
    int refusalStatus = CURLE_OK;
    QString refusal;
};

void appendSegments(QString& url, QStringView path, bool keepEscapes)
{
    for (const QStringView segment : path.split(u'/', Qt::SkipEmptyParts)) {
        url += keepEscapes ? Percent::encodeKeepingEscapes(segment, segmentAllowed())
                           : Percent::encode(segment, segmentAllowed());
        url += u'/';
    }
}

Target resolve(const FtpEndpoint& endpoint)
{
    Target target;
    target.credentials = { endpoint.userName.toUtf8(), endpoint.password.toUtf8() };
    const auto refuse = [&target](int status, const QString& why) {
        target.refusalStatus = status;
        target.refusal = why;
        return target;
    };

    QString rest = endpoint.server.trimmed();
    QString scheme = QStringLiteral("ftp");
    const qsizetype schemeEnd = rest.indexOf(QLatin1String("://"));
    if (schemeEnd >= 0) {
        scheme = rest.left(schemeEnd).toLower();
        rest = rest.mid(schemeEnd + 3);
    }
    if (scheme != u"ftp" && scheme != u"ftps")
        return refuse(CURLE_UNSUPPORTED_PROTOCOL,
            QStringLiteral("Only ftp and ftps servers are supported, not “%1”").arg(scheme));

    const qsizetype pathStart = rest.indexOf(u'/');
    QString authority = pathStart < 0 ? rest : rest.left(pathStart);
    const QStringView basePath = pathStart < 0 ? QStringView() : QStringView(rest).mid(pathStart);

    // User information typed into the server text stands in for empty credential fields; it
    // never stays in the URL.
    const qsizetype at = authority.lastIndexOf(u'@');
    if (at >= 0) {
        const QString userInfo = authority.left(at);
        authority = authority.mid(at + 1);
        if (target.credentials.userName.isEmpty()) {
            const qsizetype colon = userInfo.indexOf(u':');
            target.credentials.userName = Percent::decode(userInfo.left(colon)).value_or(userInfo.left(colon)).toUtf8();
            if (colon >= 0 && target.credentials.password.isEmpty())
                target.credentials.password
                    = Percent::decode(userInfo.mid(colon + 1)).value_or(userInfo.mid(colon + 1)).toUtf8();
        }
    }

    // RFC 3986 section 3.2.2: an IPv6 address stands in brackets, so only a colon after the
    // closing bracket starts the port.
    QString host = authority;
    QString port;
    const qsizetype hostEnd = authority.startsWith(u'[') ? authority.indexOf(u']') + 1 : 0;
    const qsizetype portColon = authority.indexOf(u':', hostEnd);
    if (portColon >= 0) {
        host = authority.left(portColon);
        port = authority.mid(portColon + 1);
    }
    if (!endpoint.port.trimmed().isEmpty())
        port = endpoint.port.trimmed();
    if (host.isEmpty())
        return refuse(CURLE_URL_MALFORMAT, QStringLiteral("No server name"));
    static const QRegularExpression hostCharacters(QStringLiteral("^(\\[[0-9A-Fa-f:.]+\\]|[^\\s/?#@\\[\\]:]+)$"));
    if (!hostCharacters.match(host).hasMatch())
        return refuse(CURLE_URL_MALFORMAT, QStringLiteral("The server name “%1” is not valid").arg(host));
    bool portOk = true;
    const int portNumber = port.isEmpty() ? 0 : port.toInt(&portOk);
    if (!port.isEmpty() && (!portOk || portNumber < 1 || portNumber > 65535))
        return refuse(CURLE_URL_MALFORMAT, QStringLiteral("The port “%1” is not valid").arg(port));

    QString url = scheme + QLatin1String("://") + host;
    if (!port.isEmpty())
        url += u':' + QString::number(portNumber);
    url += u'/';
    // The server text is a URL already, so escapes in it are kept; the directory field is a
    // plain folder path.
    appendSegments(url, basePath, true);
    appendSegments(url, endpoint.directory, false);
    target.directoryUrl = url;
    return target;
}

// Removes credentials from a text libcurl or a server wrote: a server may echo the user name in
// a reply that libcurl quotes.
QString scrubbed(QString text, const Credentials& credentials)
{
    for (const QByteArray& secret : { credentials.password, credentials.userName }) {
        if (!secret.isEmpty())
            text.replace(QString::fromUtf8(secret), QStringLiteral("[redacted]"));
    }
    return FtpTransfer::redacted(text);
}

// The one place libcurl's codes become the results callers see. libcurl's CURLcode values are
// the exit statuses of the curl command-line tool for every failure an FTP exchange meets, so
// the status is the code itself; the text is libcurl's own account of it.
FtpTransferResult resultFromCurlCode(CURLcode code, const char* errorBuffer, const Credentials& credentials)
{
    FtpTransferResult result;
    result.exitStatus = int(code);
    if (code == CURLE_OK)
        return result;
    const QString detail = QString::fromUtf8(errorBuffer).trimmed();
    result.errorText = scrubbed(detail.isEmpty() ? QString::fromUtf8(curl_easy_strerror(code)) : detail, credentials);
    return result;
}

FtpTransferResult refused(int status, const QString& why)
{
    FtpTransferResult result;
    result.exitStatus = status;
    result.errorText = why;
    return result;
}

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;

// Options every FTP exchange sets. The handle keeps its own copies of the strings.
void applyCommon(CURL* easy, const FtpEndpoint& endpoint, const Credentials& credentials, char* errorBuffer)
{
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "ftp,ftps");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "ftp,ftps");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_NOPROXY, CurlTransferOptions::noProxyList().constData());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, silentServerSeconds);
    if (endpoint.tls == FtpTls::Required)
        curl_easy_setopt(easy, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    if (!credentials.userName.isEmpty() || !credentials.password.isEmpty()) {
        curl_easy_setopt(easy, CURLOPT_USERNAME, credentials.userName.constData());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, credentials.password.constData());
    }
}

void assertNotOnGuiThread()
{
    Q_ASSERT_X(!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread(),
        "FtpTransfer", "an FTP exchange blocks; run it on a worker thread");
}

void logOutcome(const char* operation, const QString& url, const FtpTransferResult& result)
{
    if (result.ok()) {
        Log::format(2, "ftp %s of %s completed", operation, qUtf8Printable(FtpTransfer::redacted(url)));
        return;
    }
    Log::format(1, "ftp %s of %s failed: exit code %d %s", operation, qUtf8Printable(FtpTransfer::redacted(url)),
        result.exitStatus, qUtf8Printable(result.errorText));
}

size_t readFromFile(char* buffer, size_t size, size_t count, void* userData)
{
    const qint64 read = static_cast<QFile*>(userData)->read(buffer, qint64(size * count));
    return read < 0 ? CURL_READFUNC_ABORT : size_t(read);
}

size_t appendToListing(char* data, size_t size, size_t count, void* userData)
{
    static_cast<QByteArray*>(userData)->append(data, qsizetype(size * count));
    return size * count;
}

size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

int abandonWhenAsked(void* userData, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<const std::atomic<bool>*>(userData)->load() ? 1 : 0;
}

} // namespace

QString FtpTransfer::directoryUrl(const FtpEndpoint& endpoint, QString* refusal)
{
    const Target target = resolve(endpoint);
    if (refusal)
        *refusal = target.refusal;
    return target.directoryUrl;
}

QString FtpTransfer::redacted(const QString& text)
{
    // RFC 3986 section 3.2.1: user information ends at the last "@" before the host.
    static const QRegularExpression userInfo(QStringLiteral("(://)[^/?#\\s]*@"));
    QString result = text;
    result.replace(userInfo, QStringLiteral("\\1[redacted]@"));
    return result;
}

FtpTransferResult FtpTransfer::upload(const FtpEndpoint& endpoint, const QStringList& localFiles)
{
    assertNotOnGuiThread();
    const Target target = resolve(endpoint);
    if (target.refusalStatus != CURLE_OK) {
        const FtpTransferResult result = refused(target.refusalStatus, target.refusal);
        logOutcome("upload", endpoint.server, result);
        return result;
    }
    if (localFiles.isEmpty())
        return refused(CURLE_READ_ERROR, QStringLiteral("No file to upload"));
    ensureCurlInitialised();
    EasyHandle easy(curl_easy_init());
    if (!easy)
        return refused(CURLE_FAILED_INIT, QStringLiteral("Could not start a network transfer"));
    char errorBuffer[CURL_ERROR_SIZE] = {};
    applyCommon(easy.get(), endpoint, target.credentials, errorBuffer);
    curl_easy_setopt(easy.get(), CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(easy.get(), CURLOPT_READFUNCTION, readFromFile);

    // One handle for every file: the files share the login and the control connection.
    const QDeadlineTimer deadline(uploadLimitMs);
    for (const QString& path : localFiles) {
        QFile file(path);
        const QString remoteUrl = target.directoryUrl + Percent::encode(QFileInfo(path).fileName(), segmentAllowed());
        if (!file.open(QIODevice::ReadOnly)) {
            const FtpTransferResult result
                = refused(CURLE_READ_ERROR, QStringLiteral("Could not read “%1”: %2").arg(path, file.errorString()));
            logOutcome("upload", remoteUrl, result);
            return result;
        }
        if (deadline.hasExpired()) {
            const FtpTransferResult result
                = refused(CURLE_OPERATION_TIMEDOUT, QStringLiteral("The upload took longer than 30 seconds"));
            logOutcome("upload", remoteUrl, result);
            return result;
        }
        const QByteArray wireUrl = remoteUrl.toUtf8();
        errorBuffer[0] = '\0';
        curl_easy_setopt(easy.get(), CURLOPT_URL, wireUrl.constData());
        curl_easy_setopt(easy.get(), CURLOPT_READDATA, &file);
        curl_easy_setopt(easy.get(), CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(file.size()));
        curl_easy_setopt(easy.get(), CURLOPT_TIMEOUT_MS, long(std::max<qint64>(deadline.remainingTime(), 1)));
        const FtpTransferResult result
            = resultFromCurlCode(curl_easy_perform(easy.get()), errorBuffer, target.credentials);
        logOutcome("upload", remoteUrl, result);
        if (!result.ok())
            return result;
    }
    return {};
}

FtpTransferResult FtpTransfer::testSettings(const FtpEndpoint& endpoint)
{
    assertNotOnGuiThread();
    const Target target = resolve(endpoint);
    if (target.refusalStatus != CURLE_OK)
        return refused(target.refusalStatus, target.refusal);
    ensureCurlInitialised();
    EasyHandle easy(curl_easy_init());
    if (!easy)
        return refused(CURLE_FAILED_INIT, QStringLiteral("Could not start a network transfer"));
    char errorBuffer[CURL_ERROR_SIZE] = {};
    const QByteArray wireUrl = target.directoryUrl.toUtf8();
    applyCommon(easy.get(), endpoint, target.credentials, errorBuffer);
    curl_easy_setopt(easy.get(), CURLOPT_URL, wireUrl.constData());
    curl_easy_setopt(easy.get(), CURLOPT_CONNECTTIMEOUT, settingsTestConnectSeconds);
    // Logging in and entering the directory is the whole test: a refused login ends with 67, a
    // missing directory with 9.
    curl_easy_setopt(easy.get(), CURLOPT_NOBODY, 1L);
    curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, discard);
    const FtpTransferResult result = resultFromCurlCode(curl_easy_perform(easy.get()), errorBuffer, target.credentials);
    logOutcome("settings test", target.directoryUrl, result);
    return result;
}

FtpTransferResult FtpTransfer::listDirectory(const FtpEndpoint& endpoint, const std::atomic<bool>* abandon)
{
    assertNotOnGuiThread();
    const Target target = resolve(endpoint);
    if (target.refusalStatus != CURLE_OK)
        return refused(target.refusalStatus, target.refusal);
    ensureCurlInitialised();
    EasyHandle easy(curl_easy_init());
    if (!easy)
        return refused(CURLE_FAILED_INIT, QStringLiteral("Could not start a network transfer"));
    char errorBuffer[CURL_ERROR_SIZE] = {};
    QByteArray listing;
    const QByteArray wireUrl = target.directoryUrl.toUtf8();
    applyCommon(easy.get(), endpoint, target.credentials, errorBuffer);
    // A URL ending in "/" makes libcurl send LIST, which answers the long format.
    curl_easy_setopt(easy.get(), CURLOPT_URL, wireUrl.constData());
    curl_easy_setopt(easy.get(), CURLOPT_CONNECTTIMEOUT, listingConnectSeconds);
    curl_easy_setopt(easy.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy.get(), CURLOPT_LOW_SPEED_TIME, silentServerSeconds);
    curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, appendToListing);
    curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, &listing);
    if (abandon) {
        // libcurl calls the progress function about once a second also while it waits for a
        // connection or a reply.
        curl_easy_setopt(easy.get(), CURLOPT_XFERINFOFUNCTION, abandonWhenAsked);
        curl_easy_setopt(easy.get(), CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(abandon));
        curl_easy_setopt(easy.get(), CURLOPT_NOPROGRESS, 0L);
    }
    FtpTransferResult result = resultFromCurlCode(curl_easy_perform(easy.get()), errorBuffer, target.credentials);
    logOutcome("listing", target.directoryUrl, result);
    // FTP servers end listing lines with a carriage return and a line feed (RFC 959 section
    // 3.1.1.1); readers of the listing take a line feed as the end and the last word as the name.
    if (result.ok())
        result.listing = std::move(listing.replace("\r\n", "\n"));
    return result;
}
