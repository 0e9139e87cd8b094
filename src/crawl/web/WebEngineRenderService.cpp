/*
 * Renders pages for the crawl through a RenderQueue and hands the HTML back by callback. render
 * turns a request into queue options, records a job under a new ticket and enqueues the page. The
 * queue's callbacks carry that ticket and the generation it was made in; handOver and redirected
 * look the job up again and drop the call if it has gone. Cancelling removes the job from the
 * table before telling the queue, so a late result finds nothing to call.
 */
#include "crawl/web/WebEngineRenderService.h"

#include "crawl/JsRenderQueue.h"
#include "platform/Log.h"
#include "platform/web/RenderProfile.h"
#include "platform/web/RenderQueue.h"

#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

QString headerValue(const KstvRenderRequest& request, const QByteArray& name)
{
    // Names compare without regard to case and the first match wins; a missing header gives an
    // empty string.
    for (const auto& [key, value] : request.headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(value);
    }
    return {};
}

} // namespace

WebEngineRenderService::WebEngineRenderService(int limit, QObject* parent)
    : WebEngineRenderService(RenderProfile::shared(), limit, parent)
{
}

WebEngineRenderService::WebEngineRenderService(RenderProfile& profile, int limit, QObject* parent)
    : QObject(parent)
    , m_queue(new RenderQueue(profile, limit, this))
{
}

// The queue is a child object and is destroyed only after this class's members, so its jobs are
// cancelled while the table still exists.
WebEngineRenderService::~WebEngineRenderService() { cancelAll(); }

JsRenderService::Ticket WebEngineRenderService::render(const KstvRenderRequest& request, double timeoutSeconds,
    std::function<void(const QByteArray&)> rendered, std::function<void(const QString&)> clientRedirect)
{
    RenderOptions options;
    // A User-Agent among the request's headers takes precedence over the service's own.
    options.userAgent = headerValue(request, "User-Agent");
    if (options.userAgent.isEmpty())
        options.userAgent = m_userAgent;
    options.blockUrl = [](const QUrl& url) { return JsRenderQueue::isRequestImage(url.toString()); };
    // As the scan's own requests do: the site's headers go to the page's origin only, and a
    // certificate is waived for the page's host only when the site asks for it.
    const QUrl page(request.url);
    options.siteHeaders = request.siteHeaders;
    options.isSiteUrl = [page](const QUrl& url) {
        return url.scheme().compare(page.scheme(), Qt::CaseInsensitive) == 0
            && url.host().compare(page.host(), Qt::CaseInsensitive) == 0 && url.port(-1) == page.port(-1);
    };
    // Without the request's consent the function stays empty. With it only the host is compared,
    // so another port on that host is covered too.
    if (request.trustInvalidCertificate)
        options.trustsCertificateOf
            = [page](const QUrl& url) { return url.host().compare(page.host(), Qt::CaseInsensitive) == 0; };
    options.pushesCookieJar = request.handleCookies;
    options.settleTime = m_settleTime;
    // A blank or absurd time-out would cut every render at once or never end it.
    const double seconds
        = std::isfinite(timeoutSeconds) && timeoutSeconds > 0 ? std::min(timeoutSeconds, 86400.0) : 60.0;
    // Worked through: 2.5 gives 2500 ms; 0, -5 and NaN give 60000 ms; 1000000 is cut to 86400
    // seconds, one day.
    options.timeout = std::chrono::milliseconds(qint64(seconds * 1000.0));
    // The method is only logged, since the queue is given just the address and the options.
    if (request.method.size() && request.method != "GET")
        Log::line(2,
            QStringLiteral("rendering %1 with GET instead of %2")
                .arg(request.url, QString::fromLatin1(request.method)));

    // Tickets count up and are not reused after a job ends, so a late callback cannot reach
    // another caller's job.
    const Ticket ticket = ++m_lastTicket;
    const quint64 generation = m_generation;
    Job job;
    job.generation = generation;
    job.rendered = std::move(rendered);
    job.clientRedirect = std::move(clientRedirect);
    // The job is recorded before the page is queued, so that the callbacks have something to find;
    // the queue's own ticket is known only afterwards.
    m_jobs.insert(ticket, std::move(job));

    RenderQueue::Callbacks callbacks;
    // A time-out ends the job like any other result, with whatever HTML there is, even none, so
    // the caller still gets its answer.
    callbacks.rendered = [this, ticket, generation](const RenderResult& result) {
        if (result.timedOut) {
            Log::line(1, QStringLiteral("%1 has timed out").arg(result.requestedUrl.toString()));
            if (!result.html.isEmpty())
                Log::line(1, QStringLiteral("** but we do have some html. Returning it"));
        }
        handOver(ticket, generation, result.html);
    };
    callbacks.clientRedirect
        = [this, ticket, generation](const QUrl& target) { redirected(ticket, generation, target.toString()); };
    const quint64 queueTicket = m_queue->enqueue(QUrl(request.url), options, std::move(callbacks));
    m_jobs[ticket].queueTicket = queueTicket;
    return ticket;
}

void WebEngineRenderService::cancel(Ticket ticket)
{
    const auto it = m_jobs.constFind(ticket);
    if (it == m_jobs.constEnd())
        return;
    // Copied first, because erasing the job invalidates the iterator.
    const quint64 queueTicket = it->queueTicket;
    m_jobs.erase(it);
    m_queue->cancel(queueTicket);
}

void WebEngineRenderService::cancelAll()
{
    ++m_generation;
    // The table is emptied before the queue hears of it, and the loop runs over a local copy, so
    // callbacks or new renders during the loop cannot disturb it.
    const QHash<Ticket, Job> jobs = std::exchange(m_jobs, {});
    for (const Job& job : jobs)
        m_queue->cancel(job.queueTicket);
}

void WebEngineRenderService::handOver(Ticket ticket, quint64 generation, const QByteArray& html)
{
    const auto it = m_jobs.find(ticket);
    if (it == m_jobs.end() || it->generation != generation)
        return;
    // Taken out before the call: the record's finish may start further renders or cancel this one.
    const std::function<void(const QByteArray&)> rendered = std::move(it->rendered);
    m_jobs.erase(it);
    if (rendered)
        rendered(html);
}

void WebEngineRenderService::redirected(Ticket ticket, quint64 generation, const QString& target)
{
    const auto it = m_jobs.constFind(ticket);
    if (it == m_jobs.constEnd() || it->generation != generation || !it->clientRedirect)
        return;
    // The job stays in the table because its result is still to come. The function is copied since
    // the callback may cancel this ticket, which would destroy the stored one while it runs.
    const std::function<void(const QString&)> clientRedirect = it->clientRedirect;
    clientRedirect(target);
}

#include "moc_WebEngineRenderService.cpp"
