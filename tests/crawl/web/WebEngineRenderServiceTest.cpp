#include "../../platform/ScriptedHttpServer.h"
#include "TestSupport.h"

#include "crawl/web/WebEngineRenderService.h"
#include "platform/CookieJar.h"
#include "platform/web/RenderProfile.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

using Headers = QList<QPair<QByteArray, QByteArray>>;

void serve(ScriptedHttpServer& server, const QByteArray& path, const QByteArray& type, const QByteArray& body)
{
    server.route(path, [type, body](ScriptedHttpServer::Exchange& ex) {
        ex.respond(200, { { "Content-Type", type } }, body);
    });
}

/// A service on a profile of its own, with a short settle time, and what each render handed over.
struct RenderRun {
    CookieJar jar;
    RenderProfile profile { jar };
    WebEngineRenderService service { profile, 3 };
    QList<QByteArray> pages;
    QStringList redirects;

    RenderRun() { service.setSettleTime(600ms); }

    JsRenderService::Ticket render(const QString& url, double timeout = 15, const QByteArray& userAgent = {})
    {
        KstvRenderRequest request;
        request.url = url;
        request.method = "GET";
        if (!userAgent.isEmpty())
            request.headers.append({ "User-Agent", userAgent });
        return service.render(
            request, timeout, [this](const QByteArray& html) { pages.append(html); },
            [this](const QString& target) { redirects.append(target); });
    }
};

} // namespace

// The document handed over is the one scripts built; it was fetched with the record's user agent,
// and no image, font or blocked-host request of the page reached the server, by element or script.
TEST(WebEngineRenderService, HandsOverScriptBuiltPageWithoutImages)
{
    ScriptedHttpServer server;
    serve(server, "/app.html", "text/html",
        "<html><head><link rel=\"stylesheet\" href=\"/site.css\"><script src=\"/app.js\"></script>"
        "<script src=\"/logo_image.cgi\"></script></head><body>"
        "<img src=\"/pic.png\"><img src=\"/photo\"><p style=\"font-family:f\">text</p></body></html>");
    serve(server, "/site.css", "text/css",
        "@font-face { font-family: f; src: url(/font.woff2); } body { background: url(/back.gif); }");
    serve(server, "/app.js", "application/javascript",
        "fetch('/data.png').catch(function() {});"
        "setTimeout(function() { var a = document.createElement('a'); a.href = '/added-by-script.html';"
        " document.body.appendChild(a); }, 100);");
    serve(server, "/logo_image.cgi", "application/javascript", "");
    for (const QByteArray path : { "/pic.png", "/photo", "/font.woff2", "/back.gif", "/data.png" })
        serve(server, path, "application/octet-stream", "x");
    ASSERT_TRUE(server.start());

    RenderRun run;
    run.render(server.url(QStringLiteral("/app.html")), 15, "TarvelinTest/1.0");
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !run.pages.isEmpty(); }, 20s));
    EXPECT_TRUE(run.pages.first().contains("href=\"/added-by-script.html\"")) << run.pages.first().constData();
    EXPECT_TRUE(run.redirects.isEmpty());
    EXPECT_EQ(run.service.pendingCount(), 0);

    QList<QByteArray> paths;
    for (const ScriptedHttpServer::Request& request : server.requests()) {
        paths.append(request.path);
        if (request.path == "/app.html") {
            EXPECT_EQ(request.header("User-Agent"), QByteArray("TarvelinTest/1.0"));
        }
    }
    EXPECT_TRUE(paths.contains("/app.js"));
    EXPECT_TRUE(paths.contains("/site.css"));
    for (const QByteArray path : { "/pic.png", "/photo", "/font.woff2", "/back.gif", "/data.png", "/logo_image.cgi" })
        EXPECT_FALSE(paths.contains(path)) << path.constData();
}

// A script that sends the main frame elsewhere is reported once as a client redirect, and the
// document handed over is the one it went to.
TEST(WebEngineRenderService, ScriptRedirectIsReported)
{
    ScriptedHttpServer server;
    serve(server, "/old.html", "text/html", "<html><body><script>location.href = '/new.html';</script></body></html>");
    serve(server, "/new.html", "text/html", "<html><body><p>arrived</p></body></html>");
    ASSERT_TRUE(server.start());

    RenderRun run;
    run.render(server.url(QStringLiteral("/old.html")));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !run.pages.isEmpty(); }, 20s));
    EXPECT_EQ(run.redirects, QStringList { server.url(QStringLiteral("/new.html")) });
    EXPECT_TRUE(run.pages.first().contains("arrived"));
}

// A page that never finishes loading is handed over at the time-out with what it holds then,
// exactly once.
TEST(WebEngineRenderService, PageThatNeverSettlesIsHandedOverOnce)
{
    ScriptedHttpServer server;
    serve(server, "/busy.html", "text/html",
        "<html><body><p>before the script</p><script src=\"/hang.js\"></script><p>after</p></body></html>");
    server.route("/hang.js", [](ScriptedHttpServer::Exchange& ex) { ex.pause(60s); });
    ASSERT_TRUE(server.start());

    RenderRun run;
    run.render(server.url(QStringLiteral("/busy.html")), 1.5);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !run.pages.isEmpty(); }, 20s));
    EXPECT_TRUE(run.pages.first().contains("before the script")) << run.pages.first().constData();
    TestSupport::waitUntil([] { return false; }, 2s);
    EXPECT_EQ(run.pages.size(), 1);
    server.stop();
}

// Cancelling one render, or every render when a new scan starts, means none of their callbacks
// runs, even once their pages settle.
TEST(WebEngineRenderService, CancelledRendersDeliverNothing)
{
    ScriptedHttpServer server;
    serve(
        server, "/page.html", "text/html", "<html><body><script>location.href = '/other.html';</script></body></html>");
    serve(server, "/other.html", "text/html", "<html><body>other</body></html>");
    ASSERT_TRUE(server.start());

    RenderRun run;
    const JsRenderService::Ticket one = run.render(server.url(QStringLiteral("/page.html")));
    run.render(server.url(QStringLiteral("/page.html")));
    run.render(server.url(QStringLiteral("/page.html")));
    run.service.cancel(one);
    EXPECT_EQ(run.service.pendingCount(), 2);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return server.requestCount("/page.html") >= 2; }, 20s));
    run.service.cancelAll();
    EXPECT_EQ(run.service.pendingCount(), 0);
    TestSupport::waitUntil([] { return false; }, 2s);
    EXPECT_TRUE(run.pages.isEmpty());
    EXPECT_TRUE(run.redirects.isEmpty());

    // The service still renders for the next scan.
    run.render(server.url(QStringLiteral("/other.html")));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return run.pages.size() == 1; }, 20s));
}
