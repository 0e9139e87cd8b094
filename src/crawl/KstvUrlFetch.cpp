/*
 * Takes one URL record through a request: start() opens the connection, and the callbacks follow
 * redirects, answer login challenges, collect the body in the record and judge the finished page.
 * m_outcome is the shared state: the redirect, data, failure and finish callbacks test it first
 * and ignore what comes after an ending. Endings go through end(), which sets the outcome and
 * queues the scheduler's callback, while done(), doneLater() and the retry methods add the
 * receiver's calls. A retry is handed to the receiver, not started here.
 */
#include "crawl/KstvUrlFetch.h"

#include "crawl/FetchReceiver.h"
#include "crawl/PageProcessor.h"
#include "crawl/RequestBuilder.h"
#include "model/KstvRedirectHop.h"
#include "model/KstvUrl.h"
#include "model/KstvUrlRules.h"
#include "model/UrlStrings.h"
#include "parse/KstvParser.h"
#include "platform/Localiser.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "platform/Notifications.h"
#include "platform/TextCodec.h"
#include "platform/Url.h"
#include "sites/ScanSettings.h"

#include <QTimer>

#include <cmath>

namespace {

QString origin(const QString& url)
{
    const std::optional<Url> parsed = Url::parse(url);
    if (!parsed)
        return {};
    return parsed->scheme().toLower() + QStringLiteral("://") + RequestBuilder::hostHeader(url).toLower();
}

// Encoding 0 means that none is known. That case, and a body that does not decode in the given
// encoding, are read as UTF-8, where invalid bytes become replacement characters, so a text always
// comes back.
QString decodeBody(const QByteArray& body, std::uint64_t encoding)
{
    if (encoding != 0) {
        if (std::optional<QString> text = TextCodec::decode(body, encoding))
            return *text;
    }
    return QString::fromUtf8(body);
}

} // namespace

void KstvUrlFetch::performAfter(double seconds, QObject* context, std::function<void()> call)
{
    if (!context)
        return;
    // Rounded up, so the call is never early: 0.0015 seconds becomes 2 milliseconds. Qt drops the
    // timer when the context is destroyed.
    const int milliseconds = int(std::ceil(seconds * 1000.0));
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, context, std::move(call));
}

KstvUrlFetch::KstvUrlFetch(KstvUrl& record, FetchReceiver* receiver, std::shared_ptr<const ScanSettings> settings,
    QObject* context, std::function<void(KstvUrlFetch*)> onEnded)
    : m_record(record)
    , m_receiver(receiver)
    , m_settings(std::move(settings))
    , m_context(context)
    , m_onEnded(std::move(onEnded))
{
}

// cancel() may still touch the record, so the record must outlive its fetch.
KstvUrlFetch::~KstvUrlFetch() { cancel(); }

void KstvUrlFetch::start(const UrlRequest& request, const QStringList& customHeaderNames)
{
    m_customHeaderNames = customHeaderNames;
    m_method = request.method();
    // A retry, a repeat after 429 or a recheck starts from an empty body, and may log in again.
    m_record.clearData();
    m_record.setPreviousFailureCount(0);
    m_record.setSentRequest();
    // Set before the connection starts, because the callbacks ignore whatever arrives in another
    // state.
    m_outcome = Outcome::Pending;
    m_connection = std::make_unique<UrlConnection>(request, this, 16);
    m_connection->start();
}

void KstvUrlFetch::cancel()
{
    if (m_connection)
        m_connection->cancel();
    if (m_outcome == Outcome::Rendering) {
        // The renderer must not deliver to a fetch that is going away.
        m_record.clearWTG();
        m_outcome = Outcome::Cancelled;
    }
    // An outcome already reached, such as Done or Retry, is left as it is; only a fetch still
    // under way becomes Cancelled.
    if (m_outcome == Outcome::Pending)
        m_outcome = Outcome::Cancelled;
}

// The receiver may be null. A fetch without one counts as running, uses default record rules and
// reports encoding 0, so the code below can ask without testing for it.
bool KstvUrlFetch::stopped() const { return m_receiver && m_receiver->scanStopped(); }

KstvUrlRules KstvUrlFetch::recordRules() const { return m_receiver ? m_receiver->recordRules() : KstvUrlRules(); }

std::uint64_t KstvUrlFetch::detectedEncoding() const { return m_receiver ? m_receiver->detectedEncoding() : 0; }

// Only the scan's starting point is traced. The receiver test here is also what lets trace() use
// the pointer unchecked.
bool KstvUrlFetch::tracing() const { return m_receiver && m_record.isStartingPoint(); }

void KstvUrlFetch::trace(const QString& line) const
{
    if (tracing())
        m_receiver->fetchTrace(line);
}

bool KstvUrlFetch::isHead() const { return m_method == "HEAD"; }

void KstvUrlFetch::cancelConnection()
{
    if (m_connection)
        m_connection->cancel();
}

// Every ending comes through here. The outcome is set at once, so callbacks that still arrive are
// ignored, while the calls to the scheduler and the receiver wait for a later pass. Without a
// context nothing can be queued, and only the outcome changes.
void KstvUrlFetch::end(Outcome outcome, std::function<void()> then)
{
    m_outcome = outcome;
    if (!m_context || (!m_onEnded && !then))
        return;
    // One queued call per ending: the scheduler's bookkeeping first, then the receiver's call of
    // the later pass, unless the first dropped the scan's calls (a pause, a new scan). Only the
    // address travels: the fetch may be gone by the time the call runs.
    auto onEnded = m_onEnded;
    KstvUrlFetch* self = this;
    QPointer<QObject> context = m_context;
    // Joined: the endings of one batch of answers go to the loop as one event, in order.
    MainQueue::performLaterJoined(
        [onEnded = std::move(onEnded), self, then = std::move(then), context] {
            // The scheduler's callback may destroy the context, which is why the guarded pointer
            // is tested again before the second call.
            if (onEnded)
                onEnded(self);
            if (then && context)
                then();
        },
        m_context);
}

// The receiver hears of the result within this call, and of the freed slot only on a later pass,
// after the scheduler's bookkeeping. With `extractLinks` the page is handed over too, after
// fetchDone().
void KstvUrlFetch::done(bool extractLinks)
{
    if (!m_receiver) {
        end(Outcome::Done);
        return;
    }
    KstvUrl* record = &m_record;
    FetchReceiver* receiver = m_receiver;
    end(Outcome::Done, [receiver, record] { receiver->fetchSlotFreed(*record); });
    receiver->fetchDone(*record);
    if (extractLinks)
        receiver->fetchPageArrived(*record);
}

// Like done(), but the receiver is not called until a later pass. willSendRequest() ends this way,
// since the connection is still waiting for its return value there. No page is handed over.
void KstvUrlFetch::doneLater()
{
    if (!m_receiver) {
        end(Outcome::Done);
        return;
    }
    KstvUrl* record = &m_record;
    FetchReceiver* receiver = m_receiver;
    QPointer<QObject> context = m_context;
    end(Outcome::Done, [receiver, record, context] {
        receiver->fetchDone(*record);
        // fetchDone() may have ended the scan and destroyed the context, in which case no slot is
        // reported.
        if (context)
            receiver->fetchSlotFreed(*record);
    });
}

void KstvUrlFetch::retryLater()
{
    if (!m_receiver) {
        end(Outcome::Retry);
        return;
    }
    KstvUrl* record = &m_record;
    FetchReceiver* receiver = m_receiver;
    end(Outcome::Retry, [receiver, record] { receiver->fetchRetry(*record); });
}

// The scheduler is told on the next pass, but the receiver is asked to retry only when the time is
// up, so the slot does not stay taken during the wait.
void KstvUrlFetch::retryAfter(double seconds)
{
    end(Outcome::Retry);
    if (!m_receiver || !m_context)
        return;
    KstvUrl* record = &m_record;
    FetchReceiver* receiver = m_receiver;
    performAfter(seconds, m_context, [receiver, record] { receiver->fetchRetry(*record); });
}

// The receiver is asked to retry within this call, before the scheduler's queued callback for this
// ending has run.
void KstvUrlFetch::retryNow()
{
    end(Outcome::Retry);
    if (m_receiver)
        m_receiver->fetchRetry(m_record);
}

// Redirects -------------------------------------------------------------------------------------

std::optional<UrlRequest> KstvUrlFetch::willSendRequest(
    UrlConnection* connection, const UrlRequest& request, const UrlResponse* redirectResponse)
{
    if (m_outcome != Outcome::Pending)
        return std::nullopt;
    Log::line(2,
        QStringLiteral("received redirect notification - %1 to %2 status code: %3 %4")
            .arg(m_record.getActualLinkUrl(), request.url())
            .arg(redirectResponse ? redirectResponse->statusCode() : 0)
            .arg(redirectResponse ? redirectResponse->reasonPhrase() : QString()));
    // No redirect response means that this is the original request, which goes out unchanged.
    if (!redirectResponse) {
        Log::line(2, QStringLiteral("redirectResponse is nil"));
        return request;
    }
    // The table lives in the record, so hops noted by earlier requests for the same record count
    // too. With 101 hops already in it, the next redirect ends the fetch.
    if (m_record.getRedirTable().size() >= 101) {
        Log::line(1, QStringLiteral("recurring redirect"));
        m_record.setStatus(UrlStatus::of(UrlStatus::Kind::RecurringRedirect));
        cancelConnection();
        doneLater();
        return std::nullopt;
    }

    UrlRequest next = request;
    if (m_settings->siteBuilder && m_record.isInternal() && !m_record.getIsImage() && !m_record.getIsPDF()) {
        const QString extension = RequestBuilder::pathExtension(request.url());
        if (extension != QLatin1String("css") && extension != QLatin1String("js")) {
            const QString wix = request.url()
                + (request.url().endsWith(QLatin1Char('/')) ? QStringLiteral("?_escaped_fragment_=")
                                                            : QStringLiteral("/?_escaped_fragment_="));
            if (Url::parse(wix))
                next.setUrl(wix);
        }
    }
    next.setHeader("Host", RequestBuilder::hostHeader(request.url()).toUtf8());
    Log::line(
        2, QStringLiteral("Host header field of new request is set to %1").arg(QString::fromUtf8(next.header("Host"))));

    // A hop to another server must not carry what was meant for this one.
    const QString previous = connection ? connection->currentRequest().url() : QString();
    // A change of scheme on the same host counts as another server here, so going from http to
    // https also drops the body, the custom headers, the login and the cookies. A null connection
    // gives an empty previous origin, which differs from that of a target that parses.
    if (origin(previous) != origin(request.url())) {
        if (!next.body().isEmpty()) {
            // Without its body the request can't stay a form post, so the headers describing the
            // body go too and the method becomes GET.
            next.setBody({});
            next.removeHeader("Content-Length");
            next.removeHeader("Content-Type");
            next.setMethod("GET");
        }
        for (const QString& name : std::as_const(m_customHeaderNames))
            next.removeHeader(name.toUtf8());
        next.removeHeader("Authorization");
        next.removeHeader("Cookie");
    }

    const QString target = request.url();
    if (target.isEmpty()) {
        m_record.setStatus(UrlStatus::of(UrlStatus::Kind::RedirectionToNowhere));
        trace(QStringLiteral("redirection to nowhere"));
        cancelConnection();
        doneLater();
        return std::nullopt;
    }
    // A redirect is a request too: robots.txt keeps it out of a disallowed part of the site. The
    // start is always followed, since it decides where the scan settles.
    if (m_receiver && !m_record.isStartingPoint() && m_receiver->robotsDisallows(target)) {
        Log::line(1,
            QStringLiteral("%1 redirects to %2, which robots.txt keeps out").arg(m_record.getActualLinkUrl(), target));
        m_record.setStatus(UrlStatus::of(UrlStatus::Kind::DisallowedByRobots));
        m_record.setIsBlacklisted(true);
        cancelConnection();
        doneLater();
        return std::nullopt;
    }
    QString compared = target;
    // The record's URL is compared in readable form, so an escaped target is decoded first:
    // "/caf%C3%A9" becomes "/café" in UTF-8. With another detected encoding the bytes are decoded
    // in that one. If decoding fails, the target is compared as it came.
    if (target.contains(QLatin1Char('%'))) {
        const std::uint64_t encoding = detectedEncoding();
        if (encoding == 0 || encoding == TextEncodings::Utf8) {
            compared = UrlStrings::qbStringByRemovingPercentEncoding(target).value_or(target);
        } else {
            const QByteArray bytes = QByteArray::fromPercentEncoding(target.toLatin1());
            compared = TextCodec::decode(bytes, encoding).value_or(target);
        }
    }
    // A redirect back to the same URL is followed without being recorded as a hop.
    if (compared == m_record.getActualLinkUrl())
        return next;

    const QString shown = UrlStrings::decodedURLString(target);
    const UrlStatus answer = UrlStatus::http(redirectResponse->statusCode(), redirectResponse->reasonPhrase());
    const QString status = answer.text();
    const KstvUrlRules rules = recordRules();
    // Only the first hop can relink the record or set its status; later hops are just added to the
    // chain.
    if (!m_record.getRedir().isEmpty()) {
        m_record.addRedirWithStatusReason(shown, status, KstvRedirectHop::HttpRedirect, rules);
    } else {
        const bool trim = m_settings->trimQuery;
        // A target that differs only by a trailing slash, or by what query trimming removes, is
        // the same page under another spelling. The record then takes over the new URL, and the
        // receiver gets the new key, if there is one, to file it under.
        if (m_record.isEqualToUrlTrimmedIgnoreTrailingSlash(target, trim, rules.ignoreSlash)) {
            const QString key = m_record.setLinkUrlTrimQuery(shown, trim, rules);
            if (m_receiver && !key.isEmpty())
                m_receiver->fetchRelinked(m_record, key);
        } else {
            m_record.addRedirWithStatusReason(shown, status, KstvRedirectHop::HttpRedirect, rules);
            if (!m_settings->dontReportRedirects && redirectResponse->statusCode() > 0)
                m_record.setStatus(answer);
            trace(QStringLiteral("received redirect notification - %1 to %2 status %3")
                      .arg(m_record.getActualLinkUrl(), target, status));
        }
    }

    if (m_receiver) {
        // The starting point is left to the receiver, because its redirect can move the whole
        // scan. Other internal records become external when the target falls outside the scope,
        // and one that already is external is not tested again.
        if (m_record.isStartingPoint()) {
            m_receiver->fetchStartRedirected(m_record);
        } else if (m_record.isInternal()) {
            switch (m_receiver->redirectScope(shown)) {
            case ScopeRules::RedirectScope::Internal:
                break;
            case ScopeRules::RedirectScope::InsecureHttp:
                // Reported while the record still counts as internal, before the flag is cleared.
                m_receiver->fetchRedirectedToHttp(m_record, shown);
                m_record.setIsInternal(false);
                break;
            case ScopeRules::RedirectScope::External:
                m_record.setIsInternal(false);
                break;
            }
        }
    }
    // A hop can leave the scope without changing the server, which the origin test above does not
    // catch. The site's headers and its certificate waiver are therefore withdrawn here as well.
    if (!m_record.isInternal()) {
        next.setTrustsInvalidCertificate(false);
        for (const QString& name : std::as_const(m_customHeaderNames))
            next.removeHeader(name.toUtf8());
    }
    return next;
}

// Authentication --------------------------------------------------------------------------------

ChallengeAnswer KstvUrlFetch::didReceiveChallenge(UrlConnection*, const AuthenticationChallenge& challenge)
{
    Log::line(2,
        QStringLiteral("authentication challenge for %1 (failures so far: %2)")
            .arg(m_record.getActualLinkUrl())
            .arg(challenge.previousFailureCount));
    // After a stop the challenge is refused without an ending, so the receiver hears nothing.
    if (stopped())
        return ChallengeAnswer::cancel();
    trace(QStringLiteral("received authentication challenge from %1").arg(m_record.getActualLinkUrl()));

    if (challenge.method == AuthenticationChallenge::Method::ServerTrust) {
        // Certificates are waived for the scanned site only, never for the hosts it links to.
        if (m_settings->trustInvalidCertificate && m_record.isInternal()) {
            Log::line(2, QStringLiteral("NSURLAuthenticationMethodServerTrust"));
            return ChallengeAnswer::useCredential();
        }
        return ChallengeAnswer::performDefaultHandling();
    }

    // The login is offered once, and only to the site's own URLs. If the server refuses it, the
    // next challenge finds the counter at 1 and falls through to the status below, so a wrong
    // password is not sent over and over.
    if (m_settings->attemptAuthenticate && m_credentialsOffered == 0 && challenge.previousFailureCount == 0
        && m_record.isInternal()) {
        m_credentialsOffered = 1;
        m_record.setPreviousFailureCount(1);
        Log::line(
            1, QStringLiteral("sending the site's user name and password to %1").arg(m_record.getActualLinkUrl()));
        trace(QStringLiteral("sending the site's user name and password"));
        return ChallengeAnswer::useCredential(m_settings->userName, m_settings->password);
    }

    m_record.setStatus(UrlStatus::of(UrlStatus::Kind::RequiresAuthentication));
    cancelConnection();
    // The answer is a login demand, not a page, so no links are read from it.
    done(false);
    return ChallengeAnswer::cancel();
}

// Body, failure and finish ----------------------------------------------------------------------

void KstvUrlFetch::didReceiveData(UrlConnection*, const QByteArray& data)
{
    // Rendering is accepted beside Pending because the render queue delivers its HTML through this
    // method, with a null connection.
    if (stopped() || (m_outcome != Outcome::Pending && m_outcome != Outcome::Rendering))
        return;
    if (Log::enabled(4))
        Log::line(4,
            QStringLiteral("thread %1 receiving data %2. %3 seconds since response sent. %4 bytes received")
                .arg(m_record.thread())
                .arg(m_record.getActualLinkUrl())
                .arg(m_record.getTimeSinceSent())
                .arg(data.size()));
    m_record.setcrawlStatus(CrawlStep::BodyPieceArrived);
    // A HEAD answer should have no body. If a server sends one, it is dropped, so that the record
    // is not taken for a page that was read.
    if (isHead()) {
        Log::line(1, QStringLiteral("HEAD request is sending data!!!  %1").arg(m_record.getActualLinkUrl()));
        m_record.setcrawlStatus(CrawlStep::HeadBodyPieceDropped);
        return;
    }
    m_record.appendData(data);
}

void KstvUrlFetch::didFailWithError(UrlConnection*, const UrlError& error)
{
    if (m_outcome != Outcome::Pending)
        return;
    if (!m_record.status().isEmpty())
        Log::line(1,
            QStringLiteral("*** %1 connection failed: %2  but it already had status %3")
                .arg(m_record.getLinkUrl(), error.description, m_record.getStatus(m_settings->modelSettings())));
    if (stopped())
        return;
    trace(QStringLiteral("connection failed: %1").arg(error.description));
    m_record.setStatus(UrlStatus::transportError(error.code, error.description));
    // What arrived of a body cut at its limit is no page to read.
    m_record.clearData();
    m_record.setResponseTimeInterval(m_record.getTimeSinceSent());

    // The first time-out is forgiven: the retry count goes from 0 to 1, the status is cleared and
    // the record goes back to the receiver. A second one finds the count at 1 and is reported as
    // the result.
    if (error.code == UrlError::TimedOut && m_record.getRetryCount() == 0) {
        m_record.setRetryCount(1);
        m_record.setStatus(UrlStatus::of(UrlStatus::Kind::Cleared));
        Log::line(1, QStringLiteral("%1 timed out, retrying once").arg(m_record.getActualLinkUrl()));
        cancelConnection();
        retryLater();
        return;
    }
    // The same counter serves time-outs, redirect overflows and 429 answers, so a record gets one
    // retry among them, not one for each.
    if (error.code == UrlError::TooManyRedirects && m_record.getRetryCount() == 0) {
        m_record.setRetryCount(1);
        Log::line(1,
            QStringLiteral("%1 gives %2 'too many redirects'. Retrying with cookies ")
                .arg(m_record.getActualLinkUrl())
                .arg(error.code));
        cancelConnection();
        retryLater();
        return;
    }
    Log::line(1, QStringLiteral("%1: connection failed: %2").arg(m_record.getActualLinkUrl(), error.description));
    // An image that could not be fetched is a broken image still.
    if (askedForAsImage())
        classifyAsImage();
    if (m_receiver)
        m_receiver->fetchStatusChanged(m_record);
    done(false);
}

// Answers true when a repeat has been arranged and the caller must stop. Otherwise the answer goes
// on as an ordinary result, which includes a 429 for a record that has already used its retry.
bool KstvUrlFetch::handleRateLimit()
{
    const UrlStatus status = m_record.status();
    const bool answeredWithCode
        = status.kind() == UrlStatus::Kind::Http || status.kind() == UrlStatus::Kind::HeaderRefresh;
    if (!answeredWithCode || status.code() != 429)
        return false;
    Log::line(
        0, QStringLiteral("429 encountered - details are: %1").arg(QString::fromUtf8(m_record.getData().left(2000))));
    // Only the site's own 429 is announced; one from a linked host says nothing about the speed of
    // this scan.
    if (m_record.isInternal()) {
        Log::line(0, QStringLiteral("posting KstvRateLimitingEncountered notification"));
        Notifications::shared().post(QStringLiteral("KstvRateLimitingEncountered"), &m_record);
    } else {
        Log::line(0, QStringLiteral("*** the 429 was an external link"));
    }
    if (m_record.getRetryCount() != 0)
        return false;
    m_record.setRetryCount(1);
    cancelConnection();
    // The server's waiting time is used if it gave one, otherwise one second: a value of 30 waits
    // 30 seconds, 0 waits 1.
    const int seconds = m_record.getRetryAfter() > 0 ? m_record.getRetryAfter() : 1;
    retryAfter(seconds);
    return true;
}

// Answers true when the fetch has ended here, either with a new request for the target or as a
// circle of refreshes. False means that the page is judged as it stands, which is also the outcome
// when the target can't be read, can't be resolved or is the page itself.
bool KstvUrlFetch::followMetaRefresh()
{
    if (m_record.getIsImage() || m_record.getIsPDF() || m_record.isInBadCollection()
        || !KstvParser::pageIsMetaRefresh(m_record.getData()))
        return false;
    m_record.setcrawlStatus(CrawlStep::MetaRefreshExamined);
    Log::line(1,
        QStringLiteral("we have a meta refresh having loaded %1 (original url %2) ")
            .arg(m_record.getActualLinkUrl(), m_record.getLinkUrl()));
    const std::uint64_t encoding = detectedEncoding();
    std::unique_ptr<KstvParser> parser = KstvParser::initWithDataWithSEOCheckNoIndexUseEncodingPlainTextMode(
        m_record.getData(), false, false, encoding, false);
    if (!parser) {
        Log::line(1,
            QStringLiteral("meta refresh encountered on %1 but unable to create parser.")
                .arg(m_record.getActualLinkUrl()));
        return false;
    }
    const std::optional<QString> href = parser->getNextHref();
    if (!href || href->isEmpty()) {
        const QString line = QStringLiteral(
            "meta refresh encountered but unable to extract redirect url or this url (%1) cannot be understood.")
                                 .arg(m_record.getActualLinkUrl());
        if (Log::enabled(1))
            trace(line);
        Log::line(1, line);
        return false;
    }
    const std::optional<Url> resolved
        = KstvUrl::makeNSURLFromStringRelativeToStrUrl(*href, m_record.getActualLinkUrl(), recordRules());
    if (!resolved)
        return false;
    const QString target = resolved->absoluteString();
    Log::line(0, QStringLiteral("%1 is a meta refresh to %2").arg(m_record.getActualLinkUrl(), target));
    // The resolved target is in encoded form, so the record's URL is encoded the same way before
    // the two are compared. Without this, a page with an accent in its URL that refreshes to
    // itself would look like a redirect.
    if (UrlStrings::encodedURLString(
            m_record.getActualLinkUrl(), UrlStrings::compatibilityFor(recordRules().compatibilityMapping))
        == target) {
        Log::line(1, QStringLiteral("meta redirect to identical url, ignoring"));
        return false;
    }
    // The hop must be on the record before the count below is tested.
    m_record.addRedirWithStatusReason(
        UrlStrings::decodedURLString(target), m_record.getFinalStatus(), KstvRedirectHop::MetaRefresh, recordRules());
    // The old page's body has to go before the target's arrives.
    m_record.clearData();
    if (m_record.getRedirectCount() >= PageProcessor::recurringRedirectHops) {
        // Pages refreshing to each other in a circle would be requested for ever.
        Log::line(1, QStringLiteral("recurring redirect"));
        m_record.setStatus(UrlStatus::of(UrlStatus::Kind::RecurringMetaRefresh));
        cancelConnection();
        done(false);
        return true;
    }
    trace(QStringLiteral("sending another request for %1 after meta refresh redirection").arg(target));
    Log::line(1, QStringLiteral("sending another request for %1 after meta redirection").arg(target));
    cancelConnection();
    retryNow();
    return true;
}

// Runs the closing steps in a fixed order: rate limit, timings and sizes, the start page's text,
// meta refresh, soft 404, then done(). The first and the fourth can end the fetch themselves, and
// nothing may follow when they do.
void KstvUrlFetch::didFinishLoading(UrlConnection*)
{
    if (m_outcome != Outcome::Pending && m_outcome != Outcome::Rendering)
        return;
    // After a stop this returns without an ending, so neither the scheduler nor the receiver is
    // told.
    if (!m_record.hasSentRequest() || stopped())
        return;
    m_record.setcrawlStatus(CrawlStep::FinishStarted);
    // Qt shares the bytes and copies on change, so this stays whole even if the record's data is
    // cleared further down.
    const QByteArray body = m_record.getData();
    if (Log::enabled(3))
        Log::line(3,
            QStringLiteral("therad %1 finished loading %2. %3 seconds since response sent. %4 bytes received")
                .arg(m_record.thread())
                .arg(m_record.getActualLinkUrl())
                .arg(m_record.getTimeSinceSent())
                .arg(body.size()));
    if (handleRateLimit())
        return;

    // The time spent on the body alone: finished 1.2 seconds after sending, with the response at
    // 0.5, gives 0.7.
    m_record.setLoadTimeInterval(m_record.getTimeSinceSent() - m_record.getResponsetime());
    m_record.setFileSize(body.size());
    // Without a stated length the received size stands in, in whole units of 1024 bytes: 2047
    // bytes give 1, and 500 give 0.
    if (m_record.contentLengthUnavailable())
        m_record.setFileSizeCompressed(body.size() / 1024);
    // Handed over before the meta refresh test, so the receiver gets the start page's text even
    // when that page only points elsewhere.
    if (m_receiver && m_record.isStartingPoint()) {
        m_receiver->fetchStartBody(decodeBody(body, detectedEncoding()));
        trace(QStringLiteral("finished loading %1 bytes").arg(body.size()));
    }
    if (followMetaRefresh())
        return;

    // The soft 404 test is for pages that claim success: images, PDFs and the starting point are
    // left out, as are answers whose first value is 4 or more.
    if (!m_record.isStartingPoint() && !m_record.getIsImage() && !m_record.getIsPDF()) {
        const UrlStatus status = m_record.status();
        if (status.isEmpty()) {
            Log::line(1,
                QStringLiteral("%1 connectionDidFinishLoading called but no status").arg(m_record.getActualLinkUrl()));
        } else if (status.firstValue() < 4 && m_receiver && m_receiver->isSoft404(m_record)) {
            m_record.setStatus(UrlStatus::of(UrlStatus::Kind::Soft404));
        }
    }
    m_record.setcrawlStatus(CrawlStep::Counted);
    const bool image = m_record.getIsImage();
    if (image)
        m_record.setcrawlStatus(CrawlStep::ImageNotRead);
    // An image is reported as done but not handed over as a page, so no links are looked for in
    // it.
    done(!image);
    // This reads the record and the settings after done() has called the receiver, so the fetch
    // must survive those calls. The body is kept when spelling or grammar is to be checked, since
    // the text is needed again then.
    if (m_record.isInternal() && !(m_settings->checkSpelling || m_settings->checkGrammar))
        m_record.clearData();
}

// Only notes the hop; no request is sent from here. A script or meta redirect seen by the renderer
// has no HTTP answer, hence "n/a" in place of a status.
void KstvUrlFetch::rendererWillPerformRedirectToUrl(const QString& url)
{
    Log::line(3, QStringLiteral("WTGWillPerformRedirectToURL"));
    m_record.addRedirWithStatusReason(
        UrlStrings::decodedURLString(url), QStringLiteral("n/a"), KstvRedirectHop::HttpRedirect, recordRules());
}
