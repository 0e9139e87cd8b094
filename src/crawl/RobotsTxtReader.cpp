/*
 * Keeps callers waiting until the rules of an origin are known. A question about an unknown origin
 * starts one read on the thread pool, or joins the waiters of the read already under way. The
 * worker fetches the text and posts it back to the main queue, where it is parsed, added to the
 * shared rule set and the waiters are called.
 */
#include "crawl/RobotsTxtReader.h"

#include "platform/Log.h"
#include "platform/MainQueue.h"

#include <QThreadPool>

RobotsTxtReader::RobotsTxtReader(std::shared_ptr<RobotsRuleSet> rules, Fetch fetch, FetchRequest base)
    : m_rules(std::move(rules))
    , m_fetch(std::move(fetch))
    , m_base(std::move(base))
    , m_context(std::make_unique<QObject>())
{
}

RobotsTxtReader::~RobotsTxtReader() = default;

std::optional<QString> RobotsTxtReader::fetchText(const Fetch& fetch, const FetchRequest& base, const Url& url)
{
    const QString robotsUrl = RobotsRules::robotsUrlFor(url);
    if (robotsUrl.isEmpty())
        return std::nullopt;
    FetchRequest request = base;
    request.url = robotsUrl;
    const Result<FetchResponse> response = fetch(request);
    // A failed fetch and any status outside 200 to 299 end alike: a 404 and a 503 both give no
    // text.
    if (!response.ok() || response.value().statusCode < 200 || response.value().statusCode >= 300)
        return std::nullopt;
    return QString::fromUtf8(response.value().body);
}

bool RobotsTxtReader::knowsOrReads(const Url& url, QObject* context, std::function<void()> whenKnown)
{
    if (m_rules->knowsOriginOf(url))
        return true;
    // A URL without a host has no file to wait for, so it counts as known.
    const QString robotsUrl = RobotsRules::robotsUrlFor(url);
    if (robotsUrl.isEmpty())
        return true;
    for (Reading& reading : m_reading) {
        if (reading.robotsUrl == robotsUrl) {
            reading.waiters.append({ context, std::move(whenKnown) });
            return false;
        }
    }
    m_reading.push_back({ robotsUrl, { { context, std::move(whenKnown) } } });
    ++m_readsStarted;
    Log::line(1, QStringLiteral("reading %1 before the first request there").arg(robotsUrl));
    // The weak reference is made here, on the main thread, and only read there.
    const QPointer<QObject> guard(m_context.get());
    const Fetch fetch = m_fetch;
    const FetchRequest base = m_base;
    const Url origin = url;
    // The worker gets copies and calls only the static fetchText(), because the reader may be gone
    // before the fetch returns.
    QThreadPool::globalInstance()->start([this, guard, fetch, base, origin, robotsUrl] {
        const std::optional<QString> text = fetchText(fetch, base, origin);
        MainQueue::performLater([this, guard, origin, robotsUrl, text] {
            if (guard)
                arrived(robotsUrl, origin, text);
        });
    });
    return false;
}

void RobotsTxtReader::arrived(const QString& robotsUrl, const Url& origin, const std::optional<QString>& text)
{
    if (!text)
        Log::line(1, QStringLiteral("%1 is missing or unreadable: its origin has no rules").arg(robotsUrl));
    m_rules->add(RobotsRules::parse(text.value_or(QString()), origin));
    QList<Waiter> waiters;
    for (auto it = m_reading.begin(); it != m_reading.end(); ++it) {
        if (it->robotsUrl == robotsUrl) {
            // The entry is taken out before the calls, since a waiter may call knowsOrReads()
            // again and change the list.
            waiters = std::move(it->waiters);
            m_reading.erase(it);
            break;
        }
    }
    for (const Waiter& waiter : std::as_const(waiters)) {
        // The pointer turns null when its object is destroyed; a waiter registered with a null
        // context is never called either.
        if (waiter.context && waiter.call)
            waiter.call();
    }
}
