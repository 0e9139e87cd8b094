/*
 * Drives JsRenderQueue with a scripted render service and a local HTTP server, so that a test
 * decides when a render ends and with what document. A bench fetches a page, the renderer hook
 * passes the fetch to the queue, and the queue calls the service's render. The test waits until
 * the service has noted a URL, then finishes the render or cancels the fetch, and reads the
 * owner's events and the record. The last test needs neither server nor service: it checks the
 * address filter alone.
 */
#include "FetchTestSupport.h"

#include "crawl/JsRenderQueue.h"
#include "model/KstvRedirectHop.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

/// A render service that renders nothing until the test says what the page held.
class ScriptedRenderService : public JsRenderService {
public:
    Ticket render(const KstvRenderRequest& request, double timeoutSeconds,
        std::function<void(const QByteArray&)> rendered, std::function<void(const QString&)> clientRedirect) override
    {
        urls.append(request.url);
        timeout = timeoutSeconds;
        // The callbacks are stored and not called, which keeps the fetch waiting. Tickets start at
        // 1, because the counter is raised before it is used.
        pending[++last] = { std::move(rendered), std::move(clientRedirect) };
        return last;
    }
    void cancel(Ticket ticket) override
    {
        cancelled.append(ticket);
        // With its callbacks gone a cancelled render can report nothing more; an empty table is
        // how a test sees the cancel.
        pending.remove(ticket);
    }
    void finish(const QByteArray& html, const QString& redirect = {})
    {
        // Only the latest render can be finished, and only once: for a ticket no longer in the
        // table take() gives empty functions, and calling one throws.
        const auto calls = pending.take(last);
        if (!redirect.isEmpty())
            calls.second(redirect);
        calls.first(html);
    }

    QStringList urls;
    double timeout = 0;
    Ticket last = 0;
    QList<Ticket> cancelled;
    QHash<Ticket, QPair<std::function<void(const QByteArray&)>, std::function<void(const QString&)>>> pending;
};

} // namespace

// A page whose body is wanted is rendered instead of read, and the rendered document reaches the
// record's own finish: counted, parsed, with the script redirect as a hop.
TEST(JsRenderQueue, DeliversRenderedPageThroughRecordCallbacks)
{
    ScriptedHttpServer server;
    server.route("/app", [](ScriptedHttpServer::Exchange& ex) {
        ex.respond(200, { { "Content-Type", "text/html" } }, "<html>served</html>");
    });
    ASSERT_TRUE(server.start());

    ScriptedRenderService service;
    JsRenderQueue queue(service);
    FetchBench bench(server.url(QStringLiteral("/app")));
    bench.owner.onFinished = [](KstvUrl*) {};
    auto request = std::make_shared<KstvRenderRequest>();
    request->url = bench.record.getActualLinkUrl();
    bench.record.setRunJS(request);
    bench.start();
    bench.fetch->setRenderer([&](KstvUrlFetch& fetch) { return queue.renderPage(fetch, 7.0); });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !service.urls.isEmpty(); }));
    EXPECT_EQ(service.timeout, 7.0);
    // The server has answered by now, yet the owner has heard nothing: the record waits for the
    // render.
    EXPECT_TRUE(bench.owner.events.isEmpty());

    const QByteArray rendered = "<html><a href=\"/late\">added by script</a></html>";
    service.finish(rendered, server.url(QStringLiteral("/moved")));
    EXPECT_EQ(bench.owner.events.join(','), QStringLiteral("done,links"));
    // The size is that of the 48 rendered bytes, not of the 19 the server sent.
    EXPECT_EQ(bench.record.getFileSizeInBytes(), rendered.size());
    ASSERT_EQ(bench.record.getRedirTable().size(), 1);
    EXPECT_EQ(bench.record.getRedirTable()[0].status, QStringLiteral("n/a"));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return bench.owner.ended(); }));

    // Link extraction lets the renderer go.
    bench.record.clearWTG();
    // The ticket is cancelled although its render has already delivered; by then the service holds
    // no callbacks for it.
    EXPECT_EQ(service.cancelled, QList<JsRenderService::Ticket> { 1 });
}

// A fetch cancelled while its page renders (a pause, a new scan) drops the render.
TEST(JsRenderQueue, CancelledFetchDropsItsRender)
{
    ScriptedHttpServer server;
    server.route("/app", [](ScriptedHttpServer::Exchange& ex) {
        ex.respond(200, { { "Content-Type", "text/html" } }, "<html></html>");
    });
    ASSERT_TRUE(server.start());
    ScriptedRenderService service;
    JsRenderQueue queue(service);
    FetchBench bench(server.url(QStringLiteral("/app")));
    // The request can stay without a URL, since the wait below looks only at whether a render was
    // asked for.
    bench.record.setRunJS(std::make_shared<KstvRenderRequest>());
    bench.start();
    bench.fetch->setRenderer([&](KstvUrlFetch& fetch) { return queue.renderPage(fetch, 5.0); });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !service.urls.isEmpty(); }));
    bench.fetch->cancel();
    EXPECT_TRUE(service.pending.isEmpty());
    EXPECT_TRUE(bench.owner.events.isEmpty());
}

// Which sub-resources rendering leaves out.
TEST(JsRenderQueue, RefusesImagesFontsAndTrackers)
{
    // The rows mark the limits of the match: capitals in ".PNG" do not matter and ".svg" is
    // refused even with a query, while "pic.png?size=2" is let through.
    const struct {
        const char* url;
        bool refused;
    } cases[] = {
        { "http://h.example/a.PNG", true },
        { "http://h.example/f.woff2", true },
        { "http://h.example/i.svg?x=1", true },
        { "http://h.example/app.js", false },
        { "http://h.example/app.js?v=2", false },
        { "http://h.example/style.css", false },
        { "http://h.example/page", false },
        { "http://h.example/pic.png?size=2", false },
        { "http://stats.g.doubleclick.net/x.gif?a", true },
        { "http://h.example/site_logo_image.webp", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(JsRenderQueue::isRequestImage(QString::fromLatin1(c.url)), c.refused) << c.url;
}
