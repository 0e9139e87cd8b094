/*
 * Requests the URL of one record and writes what happens as text entries, handing the whole text
 * to the listener after each. A trace first copies what it needs from the record, then sends the
 * request; the connection's callbacks add entries and collect the body. When a finished page is a
 * meta refresh, its target goes through the same sending step, so one trace can span several
 * connections. Bodies move from the current buffer to a joined one, which is what the source
 * display prints.
 */
#include "crawl/TrvnConnectionTrace.h"

#include "crawl/RequestBuilder.h"
#include "model/KstvUrl.h"
#include "model/UrlStrings.h"
#include "parse/KstvParser.h"
#include "platform/Log.h"
#include "platform/UrlConnection.h"

namespace {

constexpr qint32 crawlIdentifier = 16;
constexpr double traceTimeout = 30.0;

/// A URL as the trace shows it: a password it carries is masked.
QString shown(const QString& url) { return UrlStrings::decodedURLString(url, UrlStrings::PasswordDisplay::Masked); }

bool isSecretHeader(const QString& name)
{
    // The comparison ignores case, so "Set-Cookie" and "set-cookie" are both masked.
    static const char* const secret[] = { "cookie", "set-cookie", "authorization", "proxy-authorization" };
    for (const char* header : secret) {
        if (name.compare(QLatin1String(header), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

TrvnConnectionTrace::TrvnConnectionTrace(QString userAgent)
    : m_userAgent(std::move(userAgent))
{
}

TrvnConnectionTrace::~TrvnConnectionTrace() { cancel(); }

void TrvnConnectionTrace::append(const QString& entry)
{
    // The line break goes before an entry and not after it, so the text has no empty first line
    // and no trailing break.
    if (m_trace.isEmpty())
        m_trace = entry;
    else
        m_trace += u'\n' + entry;
    if (m_tv)
        m_tv(m_trace);
}

void TrvnConnectionTrace::cancel()
{
    if (m_connection)
        m_connection->cancel();
}

bool TrvnConnectionTrace::isRunning() const
{
    return m_connection && m_connection->state() == UrlConnection::State::Running;
}

KstvUrl* TrvnConnectionTrace::lcurl() const
{
    // A record given without a scan generation is returned unchecked; with one, an expired
    // generation hides the pointer, which may by then dangle.
    if (m_scan && m_scan->expired())
        return nullptr;
    return m_lcurl;
}

void TrvnConnectionTrace::setLcurl(KstvUrl* record)
{
    // Clears the scan generation along with the old copy, so a caller that has a generation must
    // store it after this call. A null record leaves no copy, and the callbacks then work without
    // one.
    m_lcurl = record;
    m_scan.reset();
    m_traced.reset();
    if (!record)
        return;
    Traced traced;
    traced.linkUrl = record->getLinkUrl();
    traced.actualLinkUrl = record->getActualLinkUrl();
    if (const KstvUrl* onPage = record->getLastOnPageUrl())
        traced.referer = onPage->getLinkUrlForTesting();
    // A redirect value takes precedence over the page the link was found on, because it overwrites
    // the referer set just above.
    if (!record->getRedir().isEmpty())
        traced.referer = record->getRedir();
    traced.internal = record->isInternal();
    traced.pdf = record->getIsPDF();
    m_traced = traced;
}

bool TrvnConnectionTrace::getIsPDF() const { return m_traced && m_traced->pdf; }

QString TrvnConnectionTrace::printedHeaders(const UrlResponse& response)
{
    QString printed = QStringLiteral("{\n");
    for (const auto& [name, value] : response.rawHeaders()) {
        const QString key = QString::fromLatin1(name);
        // Only the value is replaced, so the trace still shows that the header was present.
        printed += QStringLiteral("    \"%1\" = \"%2\";\n")
                       .arg(key, isSecretHeader(key) ? QStringLiteral("***") : QString::fromLatin1(value));
    }
    return printed + u'}';
}

void TrvnConnectionTrace::sendAsyncServerRequest(KstvUrl* record, std::optional<std::weak_ptr<const void>> scan)
{
    if (!record)
        return;
    setLcurl(record);
    // Must follow setLcurl, which resets this member; the other way round the record would be
    // handed out with no expiry check.
    m_scan = std::move(scan);
    append(QStringLiteral("getting server response for %1").arg(shown(record->getLinkUrl())));
    if (record->directoryTooHigh()) {
        append(QStringLiteral("badly formed url - directory too high"));
        return;
    }
    // The request uses the URL with its trailing slash restored, since a server can answer "/docs"
    // and "/docs/" differently.
    QString text = record->getLinkUrl();
    if (record->hasHadSlashTrimmed())
        text += u'/';
    if (text.size() > 7 && text.startsWith(QLatin1String("feed://")))
        text = QStringLiteral("http://") + text.mid(7);
    std::optional<Url> url = Url::parse(text);
    if (!url) {
        // Reached only when the text does not parse as it stands. If the encoded form fails too,
        // the trace ends here without a request.
        url = Url::parse(UrlStrings::encodedURLString(record->getLinkUrlForTesting()));
        if (!url)
            return;
        append(QStringLiteral("Using encoded version of url %1").arg(shown(url->absoluteString())));
    }
    sendAsyncServerRequestToURL(*url);
}

void TrvnConnectionTrace::sendAsyncServerRequestToURL(const Url& url)
{
    // Kept so that didFinishLoading can recognise a refresh that points back to the URL just
    // requested. HTTP redirects do not change it.
    m_redirectURL = url.absoluteString();
    UrlRequest request(url.absoluteString(), traceTimeout);
    request.setHandlesCookies(false);
    QString agent = m_userAgent;
    for (const QString& host : RequestBuilder::browserOnlyHosts) {
        // The search covers the whole URL, so a listed host that appears in the path or query also
        // selects the browser agent.
        if (url.absoluteString().contains(host, Qt::CaseInsensitive))
            agent = RequestBuilder::desktopBrowserUserAgent;
    }
    if (!agent.isEmpty())
        request.setHeader("User-Agent", agent.toUtf8());
    const QString referer = m_traced ? m_traced->referer : QString();
    if (!referer.isEmpty())
        request.setHeader("Referer", referer.toUtf8());
    request.setHeader("Host", RequestBuilder::hostHeader(url.absoluteString()).toUtf8());

    // The earlier connection is stopped before its pointer is replaced, so a trace has at most one
    // request of its own running.
    cancel();
    m_connection = std::make_unique<UrlConnection>(request, this, crawlIdentifier);
    m_connection->start();
    // Files away the previous page's body, so that the first piece of the new page starts an empty
    // buffer and the byte totals count from zero again.
    clearData();
    append(QStringLiteral("request sent successfully"));
}

std::optional<UrlRequest> TrvnConnectionTrace::willSendRequest(
    UrlConnection*, const UrlRequest& request, const UrlResponse* redirectResponse)
{
    // Without a redirect response this is not a redirect, and the request goes out unchanged.
    if (!redirectResponse)
        return request;
    append(QStringLiteral("received redirect to %1 - status code: %2 %3")
               .arg(shown(request.url()))
               .arg(redirectResponse->statusCode())
               .arg(redirectResponse->reasonPhrase()));
    UrlRequest next = request;
    // The Host header was set by hand for the first URL, so it has to be set again for the target;
    // otherwise a redirect to another host would carry the old name.
    next.setHeader("Host", RequestBuilder::hostHeader(request.url()).toUtf8());
    return next;
}

ChallengeAnswer TrvnConnectionTrace::didReceiveChallenge(UrlConnection*, const AuthenticationChallenge& challenge)
{
    switch (challenge.method) {
    case AuthenticationChallenge::Method::ServerTrust:
        append(QStringLiteral("do we want to connect with trust authentication? Returning no"));
        Log::line(1, QStringLiteral("do we want to connect with trust authentication? Returning NO"));
        break;
    case AuthenticationChallenge::Method::HttpBasic:
    case AuthenticationChallenge::Method::HttpDigest:
        append(QStringLiteral("can we authenticate? returning no"));
        break;
    case AuthenticationChallenge::Method::HttpOther:
        append(QStringLiteral("Another type of authentication space? returning no"));
        break;
    }
    // The switch decides only what is recorded; the answer is the same for each method.
    return ChallengeAnswer::performDefaultHandling();
}

void TrvnConnectionTrace::didReceiveResponse(UrlConnection*, const UrlResponse& response)
{
    append(QStringLiteral("received response - status code: %1").arg(response.statusCode()));
    append(QStringLiteral("response headers - %1").arg(printedHeaders(response)));
    const QString type = response.valueForHeader(QStringLiteral("Content-Type"));
    const bool image = response.isHttp() && type.contains(QLatin1String("image/"));
    if (Log::enabled(2) && m_traced)
        Log::line(2, QStringLiteral("content type of %1 is %2").arg(shown(m_traced->actualLinkUrl), type));
    // A page here is a type containing "html", or a missing type with an acceptable length. With
    // no type, an absent length passes, 4194304 passes and 4194305 does not; a length that is not
    // a number converts to 0 and passes.
    bool page = type.contains(QLatin1String("html"));
    if (type.isEmpty()) {
        QString length = response.valueForHeader(QStringLiteral("content-length"));
        if (length.isEmpty())
            length = response.valueForHeader(QStringLiteral("Content-Length"));
        page = length.isEmpty() || length.trimmed().toLongLong() <= maximumPageBytes;
    }
    // Stops the body only after status and headers are in the trace, so these are shown for
    // images, PDFs and other files too.
    if (image || !page || getIsPDF())
        cancel();
}

void TrvnConnectionTrace::didReceiveData(UrlConnection*, const QByteArray& piece)
{
    // An unset buffer means that nothing has arrived since the last clearData, which differs from
    // a body that is present but empty.
    if (!m_data) {
        m_data = QByteArray();
        m_data->reserve(10);
    }
    m_data->append(piece);
    append(QStringLiteral("received %1 bytes, total %2 bytes").arg(piece.size()).arg(m_data->size()));
}

void TrvnConnectionTrace::didFinishLoading(UrlConnection*)
{
    if (!m_data || !m_traced || !KstvParser::pageIsMetaRefresh(*m_data))
        return;
    const std::unique_ptr<KstvParser> parser = KstvParser::initWithDataWithSEOCheckNoIndexUseEncodingPlainTextMode(
        *m_data, true, false, TextEncodings::Utf8, false);
    const std::optional<QString> target = parser ? parser->getNextHref() : std::nullopt;
    const QString& actual = m_traced->actualLinkUrl;
    if (!target || !Url::parse(actual)) {
        Log::line(1,
            QStringLiteral(
                "meta refresh encountered but unable to extract redirect url or this url cannot be understood."));
        return;
    }
    const QString trimmed = KstvUrl::trimHashQuery(*target, true, m_traced->internal);
    // A relative target is resolved against the record's actual URL, first as written and then
    // with both sides encoded.
    std::optional<Url> resolved = Url::resolve(trimmed, Url::parse(actual));
    if (!resolved)
        resolved
            = Url::resolve(UrlStrings::encodedURLString(trimmed), Url::parse(UrlStrings::encodedURLString(actual)));
    if (!resolved)
        return;
    const QString text = resolved->absoluteString();
    // A page that refreshes to itself would otherwise be fetched again and again until the limit.
    if (text == m_traced->linkUrl || text == m_redirectURL) {
        Log::line(1, QStringLiteral("meta redirect to identical url, ignoring"));
        return;
    }
    incRedirectCount();
    // The count is raised before the test, so the 20th refresh is still followed and the 21st ends
    // the trace.
    if (m_redirectCount <= maximumRefreshes) {
        append(QStringLiteral("meta http refresh to: %1").arg(shown(text)));
        sendAsyncServerRequestToURL(*resolved);
        return;
    }
    append(QStringLiteral("recurring redirect"));
    cancel();
}

void TrvnConnectionTrace::didFailWithError(UrlConnection*, const UrlError& error)
{
    append(QStringLiteral("connection failed with error: %1").arg(error.description));
}

void TrvnConnectionTrace::clearData()
{
    if (!m_data)
        return;
    // The dashed line stands between two bodies, so it is left out before the first one.
    if (m_amalgamatedData) {
        m_amalgamatedData->append("\n\n" + QByteArray(76, '-') + "\n\n");
    } else {
        m_amalgamatedData = QByteArray();
        m_amalgamatedData->reserve(10);
    }
    // The cut applies to the joined copy alone; refresh detection has already read the full body
    // by the time a refresh leads here.
    m_amalgamatedData->append(m_data->left(maximumSourceBytes));
    m_data.reset();
}

void TrvnConnectionTrace::displayCode()
{
    if (!m_data)
        return;
    // Since the buffer holds a value here, clearData is certain to have created the joined bodies,
    // which makes the dereference below valid.
    clearData();
    append(QString::fromUtf8(*m_amalgamatedData));
}
