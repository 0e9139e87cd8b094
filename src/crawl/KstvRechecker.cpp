/*
 * Asks for one URL record again and writes the answer into it. go() clears the old status and
 * calls sendAsyncServerRequest(), which either ends at once, for a URL that is not to be
 * requested, or builds a request like the scan's and starts a connection. The first response or
 * error then sets the status, tells the listener and ends the recheck; the body is not read. Every
 * ending passes through finish().
 */
#include "crawl/KstvRechecker.h"

#include "crawl/CheckListener.h"
#include "crawl/RequestBuilder.h"
#include "model/KstvUrl.h"
#include "model/UrlStrings.h"
#include "platform/Localiser.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "platform/Notifications.h"
#include "platform/UrlConnection.h"
#include "sites/ScanSettings.h"

#include <QFileInfo>

namespace {

/// The identifier every request of the crawl's own carries.
constexpr qint32 crawlIdentifier = 16;
/// More than the recheck's own limit, so that the limit is the recheck's.
constexpr int connectionRedirectLimit = 1000;

} // namespace

// The settings are copied value by value, so they may change or go away during the request. The
// record and the listener are kept as plain pointers and must outlive the rechecker.
KstvRechecker::KstvRechecker(
    KstvUrl* record, Spinner progIndicator, const ScanSettings& settings, CheckListener* listener)
    : m_lcurl(record)
    , m_listener(listener)
    , m_progIndicator(std::move(progIndicator))
    , m_timeoutSeconds(settings.timeoutSeconds)
    , m_userAgent(settings.userAgent)
    , m_defaultLocalFileName(settings.defaultLocalFileName)
    , m_customHeaders(settings.customHeaders)
    , m_handleCookies(settings.handleCookies)
    , m_trustInvalidCertificate(settings.trustInvalidCertificate)
    , m_compatibilityMapping(settings.compatibilityMapping)
    , m_context(std::make_unique<QObject>())
{
}

KstvRechecker::~KstvRechecker()
{
    // Destroying the context first drops an onEnded call still in the queue, which would otherwise
    // be given a deleted rechecker.
    m_context.reset();
    if (m_connection)
        m_connection->cancel();
}

void KstvRechecker::animate(bool on)
{
    if (m_progIndicator)
        m_progIndicator(on);
}

// Stops the spinner and the connection before anyone is told. Members are still used after the
// notification, so an observer must not delete the rechecker there; the onEnded call is the place
// for that.
void KstvRechecker::finish(bool notify)
{
    animate(false);
    if (m_connection)
        m_connection->cancel();
    if (notify)
        Notifications::shared().post(QStringLiteral("KstvUrlStatusUpdated"), this);
    if (m_onEnded) {
        // Taking the callback out of the member makes it run once even if finish() is reached
        // again. It is queued because finish() can be running inside a callback of the very
        // connection that the holder's delete would destroy.
        auto onEnded = std::exchange(m_onEnded, {});
        MainQueue::performLater([onEnded, self = this] { onEnded(self); }, m_context.get());
    }
}

void KstvRechecker::go()
{
    m_lcurl->setStatus(UrlStatus::of(UrlStatus::Kind::Cleared));
    m_lcurl->setSentRequest();
    sendAsyncServerRequest();
    // The early exits of sendAsyncServerRequest() create no connection and have already called
    // finish(), so the spinner must not be started after them.
    if (m_connection)
        animate(true);
}

void KstvRechecker::sendAsyncServerRequest()
{
    if (m_lcurl->directoryTooHigh()) {
        m_lcurl->setStatus(UrlStatus::of(UrlStatus::Kind::BadlyFormedUrl));
        statusChanged();
        // The view waits for the notification to show the status it already has.
        finish(true);
        return;
    }
    QString text = m_lcurl->getLinkUrlForTesting();
    if (text.size() > 7 && text.startsWith(QLatin1String("feed://")))
        text = QStringLiteral("http://") + text.mid(7);
    // Text that parses is used as it stands; encoding is tried only when parsing fails.
    std::optional<Url> url = Url::parse(text);
    if (!url)
        url = Url::parse(UrlStrings::encodedURLString(text, UrlStrings::compatibilityFor(m_compatibilityMapping)));
    if (!url) {
        Log::line(1, QStringLiteral("connection can't be created to %1").arg(text));
        finish(false);
        return;
    }
    const bool file = url->schemeView().compare(QLatin1String("file"), Qt::CaseInsensitive) == 0;
    // As in the crawl: only web pages, and the files of a local scan (its records are internal),
    // are ever requested. Anything else keeps the verdict the crawl gives it.
    const bool web = url->schemeView().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0
        || url->schemeView().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    if (!web && !(file && m_lcurl->isInternal())) {
        Log::line(1, QStringLiteral("%1 is not rechecked: the crawl never requests it").arg(url->absoluteString()));
        m_lcurl->setStatus(UrlStatus::of(UrlStatus::Kind::NotChecked));
        statusChanged();
        finish(true);
        return;
    }
    if (file && QFileInfo(url->path()).isDir()) {
        QString withName = url->absoluteString();
        if (!withName.endsWith(u'/'))
            withName += u'/';
        withName += m_defaultLocalFileName.trimmed();
        if (std::optional<Url> named = Url::parse(withName))
            url = named;
    }

    UrlRequest request(url->absoluteString(), m_timeoutSeconds);
    request.setMethod("GET");
    request.setHandlesCookies(m_handleCookies);
    request.setAllowsFileUrls(file);
    request.setMaximumRedirects(connectionRedirectLimit);
    QString agent = m_userAgent;
    for (const QString& host : RequestBuilder::browserOnlyHosts) {
        // The host is looked for anywhere in the link text, regardless of case, and a match
        // overrides the user agent from the settings.
        if (text.contains(host, Qt::CaseInsensitive))
            agent = RequestBuilder::desktopBrowserUserAgent;
    }
    if (!agent.isEmpty())
        request.setHeader("User-Agent", agent.toUtf8());
    QString referer;
    if (const KstvUrl* onPage = m_lcurl->getLastOnPageUrl())
        referer = onPage->getLinkUrlForTesting();
    // A recorded redirect takes precedence over the page the link was found on.
    if (!m_lcurl->getRedir().isEmpty())
        referer = m_lcurl->getRedir();
    if (!referer.isEmpty())
        request.setHeader("Referer", referer.toUtf8());
    if (!file)
        request.setHeader("Host", RequestBuilder::hostHeader(url->absoluteString()).toUtf8());
    // As in the scan: what the site trusts and its keys stay with the site's own URLs.
    if (m_lcurl->isInternal()) {
        request.setTrustsInvalidCertificate(m_trustInvalidCertificate);
        for (const auto& [name, value] : m_customHeaders) {
            if (!name.isEmpty())
                request.setHeader(name.toUtf8(), value.toUtf8());
        }
    }

    // The clock is set again here, just before sending, so that the response time leaves out the
    // preparation above.
    m_lcurl->setSentRequest();
    m_numberOfRedirects = 0;
    m_request = request;
    m_connection = std::make_unique<UrlConnection>(request, this, crawlIdentifier);
    m_connection->start();
    Log::line(3, QStringLiteral("request to %1 successfully sent").arg(url->absoluteString()));
}

std::optional<UrlRequest> KstvRechecker::willSendRequest(
    UrlConnection*, const UrlRequest& request, const UrlResponse* redirectResponse)
{
    if (!redirectResponse)
        return request;
    // The count runs from 0, so 101 redirects are followed and the next one ends the recheck. Each
    // followed hop gets the Host header of its new target, since that may be another server.
    if (m_numberOfRedirects < maximumRedirects) {
        ++m_numberOfRedirects;
        UrlRequest next = request;
        next.setHeader("Host", RequestBuilder::hostHeader(request.url()).toUtf8());
        return next;
    }
    Log::line(1, QStringLiteral("recurring redirect"));
    finish(false);
    return std::nullopt;
}

void KstvRechecker::didReceiveResponse(UrlConnection*, const UrlResponse& response)
{
    // The time is taken first, so that the work of the listener and the observers is not counted.
    // The listener hears of the status before finish() posts the notification, so its bad flag is
    // current when a view redraws.
    m_lcurl->setResponseTimeInterval(m_lcurl->getTimeSinceSent());
    m_lcurl->setStatus(UrlStatus::http(response.statusCode(), localised(response.reasonPhrase())));
    statusChanged();
    finish(true);
}

void KstvRechecker::didFailWithError(UrlConnection*, const UrlError& error)
{
    m_lcurl->setResponseTimeInterval(m_lcurl->getTimeSinceSent());
    m_lcurl->setStatus(UrlStatus::transportError(error.code, error.description));
    statusChanged();
    finish(true);
}

void KstvRechecker::statusChanged()
{
    // The scan's bad list and count follow the new answer: a link fixed on the server leaves it.
    if (m_listener)
        m_listener->statusHasChangedFordO(*m_lcurl);
}
