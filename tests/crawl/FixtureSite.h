#pragma once

// A real controller and engine crawling sites scripted per path on 127.0.0.1, and the helpers the
// crawl tests share to write such sites.

#include "CrawlFixture.h"

#include "../platform/ScriptedHttpServer.h"

#include "crawl/CrawlEngine.h"
#include "model/KstvLinkInstance.h"
#include "model/ModelSettings.h"

#include <chrono>
#include <map>

using namespace std::chrono_literals;

/// Lets the main loop run for a while, so that anything still due (a late end) happens.
inline void settle(int milliseconds)
{
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(milliseconds));
}

inline QByteArray htmlPage(const QString& title, const QString& body, const QString& head = {})
{
    return QStringLiteral("<html><head><title>%1</title>%2</head><body>%3</body></html>")
        .arg(title, head, body)
        .toUtf8();
}

inline QString links(const QStringList& hrefs)
{
    QString body;
    for (const QString& href : hrefs)
        body += QStringLiteral("<a href=\"%1\">link</a>\n").arg(href);
    return body;
}

/// What a scan left for one record, in a form a table can be written in.
struct Row {
    QString status;
    int distance = 0;
    int occurrences = 0;
};

/// One line per record, sorted, so that a difference shows as text.
inline std::string tableText(const std::map<QString, Row>& table)
{
    std::string text;
    for (const auto& [name, row] : table)
        text += QStringLiteral("%1 %2 %3 %4\n")
                    .arg(name, row.status)
                    .arg(row.distance)
                    .arg(row.occurrences)
                    .toStdString();
    return text;
}

/// A real controller and engine crawling sites scripted per path on 127.0.0.1; "localhost" with
/// the same port is the other host.
class FixtureSiteTest : public CrawlFixture {
protected:
    FixtureSiteTest()
    {
        EXPECT_TRUE(server.start());
        form().setText(QStringLiteral("timeoutField"), QStringLiteral("5"));
        form().setText(QStringLiteral("levelsLimitField"), QStringLiteral("100"));
        form().setSliderValue(QStringLiteral("numberOfThreads"), 4);
        engine = std::make_unique<CrawlEngine>(*hub);
    }
    ~FixtureSiteTest() override
    {
        engine.reset();
        server.stop();
    }

    QString url(const QString& path) const { return server.url(path); }
    QString otherHost(const QString& path) const
    {
        return QStringLiteral("http://localhost:%1%2").arg(server.port()).arg(path);
    }

    void page(const QByteArray& path, const QByteArray& html, std::chrono::milliseconds delay = 0ms)
    {
        server.route(path, [html, delay](ScriptedHttpServer::Exchange& exchange) {
            if (delay > 0ms && !exchange.pause(delay))
                return;
            exchange.respond(200, { { "Content-Type", "text/html; charset=utf-8" } }, html);
        });
    }
    void redirect(const QByteArray& path, int code, const QByteArray& to)
    {
        server.route(path, [code, to](ScriptedHttpServer::Exchange& exchange) {
            exchange.respond(code, { { "Location", to } });
        });
    }

    /// Starts a scan of `path` and waits for its end.
    bool crawl(const QString& path, std::chrono::milliseconds limit = 60s)
    {
        site.url = url(path);
        hub->startScan();
        return waitForFinish(limit);
    }
    /// Starts a scan of a home page linking to "slow.html" (answered after 800 ms) and the missing
    /// "gone.html", and waits until "gone.html" has its answer while the slow page is still out.
    bool startScanWhileASlowPageIsOut()
    {
        page("/index.html",
            htmlPage(QStringLiteral("Home"), links({ QStringLiteral("slow.html"), QStringLiteral("gone.html") })));
        page("/slow.html", htmlPage(QStringLiteral("Slow"), QString()), 800ms);
        site.url = url(QStringLiteral("/index.html"));
        hub->startScan();
        return TestSupport::waitUntil(
            [this] {
                const KstvUrl* gone = record(QStringLiteral("/gone.html"));
                return gone && !gone->getFinalStatus().isEmpty();
            },
            60s);
    }
    bool waitForFinish(std::chrono::milliseconds limit = 60s)
    {
        return TestSupport::waitUntil([this] { return hub->runState() == ScanRunState::Finished; }, limit);
    }
    int finishes() const { return int(observer.states.count(ScanRunState::Finished)); }
    /// Paths the server was asked for after its first `count` requests.
    QStringList pathsRequestedSince(int count) const
    {
        QStringList paths;
        for (const ScriptedHttpServer::Request& request : server.requests().mid(count))
            paths.append(QString::fromUtf8(request.path));
        return paths;
    }

    /// The link URL shortened: the path on this host, "ext:" and the path on the other host.
    QString shortName(const QString& link) const
    {
        const QString own = url(QString());
        const QString other = otherHost(QString());
        if (link.startsWith(own))
            return link.mid(own.size());
        if (link.startsWith(other))
            return QStringLiteral("ext:") + link.mid(other.size());
        return link;
    }
    KstvUrl* record(const QString& name) const
    {
        for (std::int64_t i = 0; i < hub->getCount(); ++i) {
            if (shortName(hub->urlAt(i)->getLinkUrl()) == name)
                return hub->urlAt(i);
        }
        return nullptr;
    }
    QStringList names() const
    {
        QStringList all;
        for (std::int64_t i = 0; i < hub->getCount(); ++i)
            all.append(shortName(hub->urlAt(i)->getLinkUrl()));
        return all;
    }
    /// Every record: its status (HTTP statuses cut to their code), distance and occurrences.
    std::map<QString, Row> rows() const
    {
        std::map<QString, Row> table;
        for (std::int64_t i = 0; i < hub->getCount(); ++i) {
            const KstvUrl* record = hub->urlAt(i);
            // "200 OK < 301 Moved Permanently" becomes "200 < 301".
            static const QRegularExpression reason(QStringLiteral("(\\d{3}) [^<]*?(?= <|$)"));
            QString status = record->getStatus(ModelSettings {});
            status.replace(reason, QStringLiteral("\\1"));
            table[shortName(record->getLinkUrl())]
                = Row { status, record->getDistanceFromHome(), record->occurrencesCount() };
        }
        return table;
    }
    /// Records whose status is settled, counted afresh.
    std::uint64_t recountDone() const
    {
        std::uint64_t done = 0;
        for (std::int64_t i = 0; i < hub->getCount(); ++i)
            done += hub->urlAt(i)->getFinalStatus().isEmpty() ? 0 : 1;
        return done;
    }

    ScriptedHttpServer server;
    std::unique_ptr<CrawlEngine> engine;
};
