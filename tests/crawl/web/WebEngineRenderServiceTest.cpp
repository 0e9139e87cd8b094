#include "../../platform/ScriptedHttpServer.h"
#include "../../platform/TlsTestServer.h"
#include "TestSupport.h"

#include "crawl/web/WebEngineRenderService.h"
#include "platform/CookieJar.h"
#include "platform/web/RenderProfile.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

using Headers = QList<QPair<QByteArray, QByteArray>>;

// How long a test waits for something the engine does: never reached unless it is broken, so
// that a loaded machine only makes the tests slower.
constexpr auto kEventLimit = 120s;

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

    JsRenderService::Ticket render(const QString& url, double timeout = 60, const QByteArray& userAgent = {})
    {
        KstvRenderRequest request;
        request.url = url;
        request.method = "GET";
        if (!userAgent.isEmpty())
            request.headers.append({ "User-Agent", userAgent });
        return render(request, timeout);
    }
    JsRenderService::Ticket render(const KstvRenderRequest& request, double timeout = 60)
    {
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
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !run.pages.isEmpty(); }, kEventLimit));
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
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !run.pages.isEmpty(); }, kEventLimit));
    EXPECT_EQ(run.redirects, QStringList { server.url(QStringLiteral("/new.html")) });
    EXPECT_TRUE(run.pages.first().contains("arrived"));
}

// A page that never finishes loading is handed over at the time-out with what it holds then,
// exactly once. The time-out must outlast the page's first part reaching the engine, which a
// loaded machine can delay: it grows until it does.
TEST(WebEngineRenderService, PageThatNeverSettlesIsHandedOverOnce)
{
    ScriptedHttpServer server;
    serve(server, "/busy.html", "text/html",
        "<html><body><p>before the script</p><script src=\"/hang.js\"></script><p>after</p></body></html>");
    server.route("/hang.js", [](ScriptedHttpServer::Exchange& ex) { ex.pause(300s); });
    ASSERT_TRUE(server.start());

    RenderRun run;
    bool heldTheFirstPart = false;
    for (const double timeout : { 1.5, 6.0, 24.0 }) {
        run.pages.clear();
        run.render(server.url(QStringLiteral("/busy.html")), timeout);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return !run.pages.isEmpty(); }, kEventLimit));
        TestSupport::waitUntil([] { return false; }, 2s);
        EXPECT_EQ(run.pages.size(), 1);
        EXPECT_FALSE(run.pages.first().contains("after")) << run.pages.first().constData();
        heldTheFirstPart = run.pages.first().contains("before the script");
        if (heldTheFirstPart)
            break;
    }
    EXPECT_TRUE(heldTheFirstPart);
    server.stop();
}

// The site's custom headers go with the page and its sub-resources on the page's own origin,
// never to another host the page loads from.
TEST(WebEngineRenderService, SiteHeadersReachTheSiteOnly)
{
    ScriptedHttpServer site;
    ScriptedHttpServer other;
    ASSERT_TRUE(other.start());
    serve(site, "/page.html", "text/html",
        QStringLiteral("<html><head><script src=\"/own.js\"></script><script src=\"%1\"></script></head>"
                       "<body>page</body></html>")
            .arg(other.url(QStringLiteral("/other.js")))
            .toUtf8());
    serve(site, "/own.js", "application/javascript", "var own = 1;");
    serve(other, "/other.js", "application/javascript", "var other = 1;");
    ASSERT_TRUE(site.start());

    RenderRun run;
    KstvRenderRequest request;
    request.url = site.url(QStringLiteral("/page.html"));
    request.method = "GET";
    request.siteHeaders = { { "X-Site-Key", "secret" } };
    request.headers = request.siteHeaders;
    run.render(request);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !run.pages.isEmpty(); }, kEventLimit));
    ASSERT_EQ(site.requestCount("/page.html"), 1);
    ASSERT_EQ(site.requestCount("/own.js"), 1);
    ASSERT_EQ(other.requestCount("/other.js"), 1);
    for (const ScriptedHttpServer::Request& sent : site.requests())
        EXPECT_EQ(sent.header("X-Site-Key"), "secret") << sent.path.constData();
    for (const ScriptedHttpServer::Request& sent : other.requests())
        EXPECT_FALSE(sent.hasHeader("X-Site-Key")) << sent.path.constData();
    site.stop();
    other.stop();
}

// The scan's cookies go into the render only when the scan handles cookies.
TEST(WebEngineRenderService, ScanCookiesOnlyWhenHandlingCookies)
{
    ScriptedHttpServer server;
    serve(server, "/page.html", "text/html", "<html><body>page</body></html>");
    ASSERT_TRUE(server.start());
    RenderRun run;
    run.jar.storeFromResponse(QUrl(server.url(QStringLiteral("/"))), { "session=s1; Path=/" });
    for (const bool handleCookies : { false, true }) {
        run.pages.clear();
        KstvRenderRequest request;
        request.url = server.url(QStringLiteral("/page.html"));
        request.method = "GET";
        request.handleCookies = handleCookies;
        run.render(request);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return !run.pages.isEmpty(); }, kEventLimit));
        EXPECT_EQ(server.requests().last().header("Cookie").contains("session=s1"), handleCookies) << handleCookies;
    }
    server.stop();
}

// A self-signed certificate of the page's host is accepted when the site trusts invalid
// certificates, and refused otherwise.
TEST(WebEngineRenderService, SelfSignedSiteRendersWhenTrusted)
{
    TlsTestServer server(QStringLiteral(TARVELIN_PLATFORM_TEST_DATA));
    if (server.unavailable())
        GTEST_SKIP() << qPrintable(server.problem());
    ASSERT_TRUE(server.problem().isEmpty()) << qPrintable(server.problem());

    RenderRun run;
    for (const bool trust : { false, true }) {
        run.pages.clear();
        KstvRenderRequest request;
        request.url = server.url(QStringLiteral("/page.html"));
        request.method = "GET";
        request.trustInvalidCertificate = trust;
        run.render(request);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return !run.pages.isEmpty(); }, kEventLimit));
        EXPECT_EQ(run.pages.first().contains("secure hello"), trust)
            << trust << " " << run.pages.first().left(300).constData();
    }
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
    ASSERT_TRUE(TestSupport::waitUntil([&] { return server.requestCount("/page.html") >= 2; }, kEventLimit));
    run.service.cancelAll();
    EXPECT_EQ(run.service.pendingCount(), 0);
    TestSupport::waitUntil([] { return false; }, 2s);
    EXPECT_TRUE(run.pages.isEmpty());
    EXPECT_TRUE(run.redirects.isEmpty());

    // The service still renders for the next scan.
    run.render(server.url(QStringLiteral("/other.html")));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return run.pages.size() == 1; }, kEventLimit));
}
