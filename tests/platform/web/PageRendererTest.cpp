/*
 * Renders pages served by LocalSite and checks what PageRenderer hands over: HTML, redirects, the
 * time-out flag, cookies, resource timings and PDF output. RenderRun ties a jar, a profile and a
 * renderer together and collects the renderer's signals in lists; its renderAndWait starts a
 * render and spins the event loop until one more result is in. LocalSite is served by that same
 * loop, so it answers only while a test waits. Many checks compare the server's request log with
 * the result, which tells a request that was held back from one whose answer was merely ignored.
 */
#include "LocalSite.h"
#include "TestSupport.h"

#include "platform/CookieJar.h"
#include "platform/web/PageRenderer.h"
#include "platform/web/RenderProfile.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace std::chrono_literals;

namespace {

// Sets only the two times; the blocked kinds stay at their defaults, so a test that needs images
// or frames has to change `blocked` itself.
RenderOptions quickOptions()
{
    RenderOptions options;
    // Well above the pages' own script delays (100 ms), so a busy machine does not cut them off.
    options.settleTime = 800ms;
    // Kept below the 20 s that renderAndWait allows, so a page that never settles still yields its
    // timed-out result before the wait gives up.
    options.timeout = 8s;
    return options;
}

// One renderer on a profile of its own, with every result and client redirect it reports.
struct RenderRun {
    // The order of these three matters: the profile is built on the jar and the renderer on the
    // profile, and they are destroyed in reverse.
    CookieJar jar;
    RenderProfile profile { jar };
    PageRenderer renderer { profile };
    QList<RenderResult> results;
    QList<QUrl> redirects;

    RenderRun(const RenderOptions& options = quickOptions())
    {
        renderer.setOptions(options);
        // The handlers hold `this`, so a RenderRun has to stay at the address where it was built.
        QObject::connect(
            &renderer, &PageRenderer::rendered, [this](const RenderResult& result) { results.append(result); });
        QObject::connect(
            &renderer, &PageRenderer::clientRedirect, [this](const QUrl& target) { redirects.append(target); });
    }

    // Returns false if no new result came within 20 s. It compares with the count before the call,
    // so results left from earlier renders on the same run do not end the wait early.
    bool renderAndWait(const QString& url)
    {
        const qsizetype before = results.size();
        renderer.render(QUrl(url));
        return TestSupport::waitUntil([&] { return results.size() > before; }, 20s);
    }
};

}

// The document handed over is the one scripts built, not the one the server sent.
TEST(PageRenderer, HandsOverTheDocumentScriptsBuilt)
{
    LocalSite site;
    // The first link is added while the document is parsed, the second 100 ms later. The second is
    // found only if the renderer keeps waiting after the load, which the 800 ms settle time allows
    // for.
    site.addHtml("/page.html",
        "<html><body><p>served</p><script>"
        "var a = document.createElement('a'); a.href = '/added-at-once'; document.body.appendChild(a);"
        "setTimeout(function() { var b = document.createElement('a'); b.href = '/added-later';"
        " document.body.appendChild(b); }, 100);"
        "</script></body></html>");
    RenderRun run;
    ASSERT_TRUE(run.renderAndWait(site.url("/page.html")));
    ASSERT_EQ(run.results.size(), 1);
    const RenderResult& result = run.results.first();
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.requestedUrl, QUrl(site.url("/page.html")));
    EXPECT_TRUE(result.html.startsWith("<html>")) << result.html.constData();
    // The attribute is expected as the script wrote it, not resolved to a full address.
    EXPECT_TRUE(result.html.contains("href=\"/added-at-once\""));
    EXPECT_TRUE(result.html.contains("href=\"/added-later\""));
    EXPECT_TRUE(run.redirects.isEmpty());
    EXPECT_FALSE(run.renderer.isBusy());
}

// Blocked kinds of sub-resource never reach the server; with nothing blocked they all do.
TEST(PageRenderer, FetchesOnlyWhatTheOptionsAllow)
{
    struct Case {
        const char* name;
        RenderResources blocked;
        bool blockScriptByUrl;
        bool expectImage;
        bool expectFrame;
        bool expectScript;
    };
    // The default row loses images and frames but keeps scripts. In the last row no kind is
    // blocked, so the missing script can only come from the URL rule.
    const Case cases[] = {
        { "default set", RenderOptions().blocked, false, false, false, true },
        { "nothing blocked", {}, false, true, true, true },
        { "only frames", RenderResource::SubFrames, false, true, false, true },
        { "a URL rule", {}, true, true, true, false },
    };
    for (const Case& c : cases) {
        // A new site for each case starts the request log at zero, so counts from one row cannot
        // satisfy the next.
        LocalSite site;
        site.addHtml("/page.html",
            "<html><body><img src=\"/pic.png\"><div style=\"background-image:url(/back.png)\">x</div>"
            "<iframe src=\"/frame.html\"></iframe><script src=\"/tracker.js\"></script></body></html>");
        // The pictures are empty because only the request for them counts, not whether they can be
        // drawn.
        site.add("/pic.png", LocalSite::page(QByteArray(), "image/png"));
        site.add("/back.png", LocalSite::page(QByteArray(), "image/png"));
        site.addHtml("/frame.html", "<html><body>frame</body></html>");
        site.add("/tracker.js", LocalSite::page("var tracked = 1;", "text/javascript"));
        RenderOptions options = quickOptions();
        options.blocked = c.blocked;
        // The rule returns true for an address to be blocked. Left unset in the other rows, it
        // leaves `blocked` to decide alone.
        if (c.blockScriptByUrl)
            options.blockUrl = [](const QUrl& url) { return url.path().endsWith(QLatin1String("tracker.js")); };
        RenderRun run(options);
        ASSERT_TRUE(run.renderAndWait(site.url("/page.html"))) << c.name;
        EXPECT_EQ(site.countOf("/pic.png") > 0, c.expectImage) << c.name;
        // A CSS background has to follow the same rule as an img element, hence the shared
        // expectation.
        EXPECT_EQ(site.countOf("/back.png") > 0, c.expectImage) << c.name;
        EXPECT_EQ(site.countOf("/frame.html") > 0, c.expectFrame) << c.name;
        EXPECT_EQ(site.countOf("/tracker.js") > 0, c.expectScript) << c.name;
    }
}

// Leaving a loaded document, by script or meta refresh, is a client redirect; the server's own
// redirects while fetching a document are not; the hand-over waits for the last document.
TEST(PageRenderer, ReportsClientRedirectsOnly)
{
    struct Case {
        const char* path;
        bool expectRedirect;
    };
    // The first three leave a document that has already arrived: by a timer after load, by a
    // script during parsing and by a meta refresh. "/moved" ends at the same target, but through a
    // 302 that the engine follows before it has a document.
    const Case cases[] = {
        { "/after-load.html", true },
        { "/inline.html", true },
        { "/meta.html", true },
        { "/moved", false },
        { "/plain.html", false },
    };
    LocalSite site;
    site.addHtml("/after-load.html",
        "<html><body onload=\"setTimeout(function() { location.href = '/target.html'; }, 100)\">first</body></html>");
    site.addHtml("/inline.html", "<html><body><script>location.href = '/target.html';</script></body></html>");
    site.addHtml("/meta.html",
        "<html><head><meta http-equiv=\"refresh\" content=\"0;url=/target.html\"></head><body>m</body></html>");
    site.add("/moved", LocalSite::page("", "text/html", 302, { "Location: /target.html" }));
    site.addHtml("/target.html", "<html><body>arrived</body></html>");
    site.addHtml("/plain.html", "<html><body>arrived</body></html>");
    // One renderer for all: its page is reused from render to render.
    RenderRun run;
    for (const Case& c : cases) {
        // The run is shared by all cases, so old redirects are cleared first. Results are left to
        // pile up, which is why the newest is read with last().
        run.redirects.clear();
        ASSERT_TRUE(run.renderAndWait(site.url(QString::fromLatin1(c.path)))) << c.path;
        const RenderResult& result = run.results.last();
        // Only the target and the plain page say "arrived". A hand-over that came before the
        // redirect would show "first" or "m" instead.
        EXPECT_TRUE(result.html.contains("arrived")) << c.path << ": " << result.html.constData();
        if (c.expectRedirect) {
            // Exactly one is expected, so reporting the same move twice fails too. ASSERT also
            // guards the call to first() below.
            ASSERT_EQ(run.redirects.size(), 1) << c.path;
            EXPECT_EQ(run.redirects.first(), QUrl(site.url("/target.html"))) << c.path;
            EXPECT_EQ(result.finalUrl, QUrl(site.url("/target.html"))) << c.path;
        } else {
            EXPECT_TRUE(run.redirects.isEmpty()) << c.path << ": " << run.redirects.value(0).toString().toStdString();
        }
    }
}

// A page that never settles is handed over exactly once at the time-out, as it stands then; a
// page whose script never yields cannot even answer, and is handed over empty.
TEST(PageRenderer, HandsOverAnUnsettledPageOnceAtTheTimeOut)
{
    struct Case {
        const char* path;
        const char* expectHtml;
    };
    // An empty expectHtml stands for a result without any HTML.
    const Case cases[] = {
        { "/slow.html", "so far" },
        { "/busy.html", "" },
    };
    LocalSite site;
    site.addHtml("/slow.html", "<html><body><p>so far</p><script async src=\"/never.js\"></script></body></html>");
    // The script request is never answered, so loading cannot finish. As the script is async, the
    // paragraph is still parsed and can be handed over.
    site.add("/never.js", LocalSite::page({}, "text/javascript", 200, {}, true));
    site.addHtml("/busy.html", "<html><body><p>busy</p><script>while (true) {}</script></body></html>");
    for (const Case& c : cases) {
        RenderOptions options = quickOptions();
        // Long enough for the engine's first start on a loaded machine to bring the document in.
        options.timeout = 4s;
        RenderRun run(options);
        ASSERT_TRUE(run.renderAndWait(site.url(QString::fromLatin1(c.path)))) << c.path;
        // The condition is never true, so this just spins the loop for a second. A second
        // hand-over after the time-out would land in `results` and fail the count below.
        TestSupport::waitUntil([] { return false; }, 1000ms);
        ASSERT_EQ(run.results.size(), 1) << c.path;
        EXPECT_TRUE(run.results.first().timedOut) << c.path;
        // The empty text needs its own branch, since contains("") is true for whatever HTML comes
        // back.
        if (*c.expectHtml) {
            EXPECT_TRUE(run.results.first().html.contains(c.expectHtml)) << c.path;
        } else {
            EXPECT_TRUE(run.results.first().html.isEmpty()) << c.path;
        }
    }
}

// Scripts open no windows.
TEST(PageRenderer, RefusesNewWindows)
{
    LocalSite site;
    // window.open gives null when no window is made. The script writes the answer into an
    // attribute because the handed-over HTML is what the test can read; the request count then
    // confirms that the popup was not fetched either.
    site.addHtml("/page.html",
        "<html><body><script>var w = window.open('/popup.html');"
        "document.body.setAttribute('data-opened', w ? 'yes' : 'no');</script></body></html>");
    site.addHtml("/popup.html", "<html><body>popup</body></html>");
    RenderRun run;
    ASSERT_TRUE(run.renderAndWait(site.url("/page.html")));
    EXPECT_TRUE(run.results.first().html.contains("data-opened=\"no\"")) << run.results.first().html.constData();
    EXPECT_EQ(site.countOf("/popup.html"), 0);
}

// A stopped render hands nothing over, and the renderer serves the next one.
TEST(PageRenderer, StopDropsTheRender)
{
    LocalSite site;
    site.addHtml("/page.html", "<html><body>one</body></html>");
    site.addHtml("/next.html", "<html><body>two</body></html>");
    RenderRun run;
    run.renderer.render(QUrl(site.url("/page.html")));
    // Called before the event loop has run again, so the render is dropped at its very start.
    run.renderer.stop();
    // Keeps the loop turning, so that a result sent in spite of stop() has a chance to show up.
    TestSupport::waitUntil([] { return false; }, 800ms);
    EXPECT_TRUE(run.results.isEmpty());
    ASSERT_TRUE(run.renderAndWait(site.url("/next.html")));
    // One result in all: the stopped render has not slipped in beside the second one.
    ASSERT_EQ(run.results.size(), 1);
    EXPECT_TRUE(run.results.first().html.contains("two"));
}

// The render's user agent and the jar's cookies go with the page's requests; cookies the page
// sets or deletes change the jar, and a jar cookie changed between renders is sent as it is now.
TEST(PageRenderer, SharesCookiesWithTheJarAndSendsTheUserAgent)
{
    LocalSite site;
    // Three changes have to reach the jar: a cookie set by script, one deleted by an expiry date
    // in the past, and one set by the response to app.js.
    site.addHtml("/page.html",
        "<html><body><script>document.cookie = 'fromPage=yes; path=/';"
        "document.cookie = 'gone=; path=/; expires=Thu, 01 Jan 1970 00:00:00 GMT';</script>"
        "<script src=\"/app.js\"></script></body></html>");
    site.add("/app.js", LocalSite::page("var x = 1;", "text/javascript", 200, { "Set-Cookie: fromServer=42; Path=/" }));
    site.addHtml("/again.html", "<html><body>again</body></html>");
    RenderOptions options = quickOptions();
    options.userAgent = QStringLiteral("TarvelinTestAgent/1.0");
    RenderRun run(options);
    const QUrl root(site.url("/"));
    // Stored before the render, so that "session" can go out with the first request and "gone"
    // exists for the page to delete.
    ASSERT_TRUE(run.jar.storeFromHeader(root, "session=abc; Path=/"));
    ASSERT_TRUE(run.jar.storeFromHeader(root, "gone=1; Path=/"));
    ASSERT_TRUE(run.renderAndWait(site.url("/page.html")));

    ASSERT_FALSE(site.requests().isEmpty());
    const LocalSite::Request first = site.requests().first();
    // LocalSite stores header names in lower case, so they are looked up that way.
    EXPECT_EQ(first.headers.value("user-agent"), "TarvelinTestAgent/1.0");
    EXPECT_TRUE(first.headers.value("cookie").contains("session=abc")) << first.headers.value("cookie").constData();
    // Polled instead of checked once, so the test does not depend on the jar being up to date at
    // the moment the result arrives.
    EXPECT_TRUE(TestSupport::waitUntil([&] {
        const QByteArray header = run.jar.cookieHeaderFor(root);
        return header.contains("fromPage=yes") && header.contains("fromServer=42") && !header.contains("gone=");
    })) << run.jar.cookieHeaderFor(root).constData();

    // Replaces session=abc in the jar alone. The next request must carry "def", not the value the
    // engine was given for the first render.
    ASSERT_TRUE(run.jar.storeFromHeader(root, "session=def; Path=/"));
    ASSERT_TRUE(run.renderAndWait(site.url("/again.html")));
    const LocalSite::Request again = site.requests().last();
    EXPECT_EQ(again.path, "/again.html");
    EXPECT_TRUE(again.headers.value("cookie").contains("session=def")) << again.headers.value("cookie").constData();
    // Gives the engine time to report cookies back, then checks that the old "abc" has not
    // overwritten the jar's newer value.
    TestSupport::waitUntil([] { return false; }, 300ms);
    EXPECT_TRUE(run.jar.cookieHeaderFor(root).contains("session=def")) << run.jar.cookieHeaderFor(root).constData();
}

// Every resource of a page that loads everything is timed and weighed, the document first.
TEST(PageRenderer, TimesAndWeighsEachResource)
{
    LocalSite site;
    // Spaces alone are a valid script that does nothing, so the size can be chosen freely.
    const QByteArray script(2000, ' ');
    site.addHtml("/page.html", "<html><body><img src=\"/pic.png\"><script src=\"/app.js\"></script></body></html>");
    site.add("/pic.png", LocalSite::page(QByteArray(300, 'x'), "image/png"));
    site.add("/app.js", LocalSite::page(script, "text/javascript"));
    RenderOptions options = RenderOptions::loadEverything();
    options.settleTime = 300ms;
    RenderRun run(options);
    QList<QUrl> requested;
    // The other two arguments of the signal are ignored; only the addresses are compared.
    QObject::connect(
        &run.renderer, &PageRenderer::resourceRequested, [&](const QUrl& url, auto, bool) { requested.append(url); });
    ASSERT_TRUE(run.renderAndWait(site.url("/page.html")));
    EXPECT_TRUE(requested.contains(QUrl(site.url("/app.js"))));
    EXPECT_TRUE(requested.contains(QUrl(site.url("/pic.png"))));

    // Empty until the callback runs, which tells "no answer yet" from an answer with no entries.
    std::optional<QList<ResourceTiming>> timings;
    run.renderer.collectResourceTimings([&](QList<ResourceTiming> answer) { timings = answer; });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return timings.has_value(); }));
    QStringList paths;
    for (const ResourceTiming& timing : *timings)
        paths.append(timing.url.path());
    // Counting catches both a missing entry and a resource listed twice. The joined paths in the
    // message show which it was.
    EXPECT_EQ(paths.count(QStringLiteral("/page.html")), 1) << paths.join(',').toStdString();
    EXPECT_EQ(paths.count(QStringLiteral("/app.js")), 1) << paths.join(',').toStdString();
    EXPECT_EQ(paths.count(QStringLiteral("/pic.png")), 1) << paths.join(',').toStdString();
    ASSERT_FALSE(timings->isEmpty());
    EXPECT_EQ(timings->at(0).initiatorType, QStringLiteral("navigation"));
    EXPECT_EQ(timings->at(0).url, QUrl(site.url("/page.html")));
    // Holds for each entry: a request starts, its response begins, then it ends. Equal times are
    // allowed.
    for (const ResourceTiming& timing : *timings) {
        EXPECT_LE(timing.startTime, timing.responseStart) << timing.url.toString().toStdString();
        EXPECT_LE(timing.responseStart, timing.responseEnd) << timing.url.toString().toStdString();
        if (timing.url.path() == QLatin1String("/app.js")) {
            // LocalSite sends bodies uncompressed, so the encoded size is the body's own 2000
            // bytes, without the headers.
            EXPECT_EQ(timing.encodedBodySize, script.size());
        }
        if (timing.url.path() == QLatin1String("/pic.png")) {
            EXPECT_EQ(timing.encodedBodySize, 300);
        }
    }
}

// HTML printed to PDF lands, whole, in the file asked for.
TEST(PageRenderer, PrintsHtmlToPdf)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    RenderRun run(RenderOptions::loadEverything());
    // Two layers: the optional says whether the callback has run, the Result inside it whether
    // printing succeeded.
    std::optional<Result<void>> outcome;
    run.renderer.printHtmlToPdf(QStringLiteral("<html><body><h1>Summary</h1><p>12 links</p></body></html>"), QUrl(),
        path, QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()),
        [&](Result<void> result) { outcome = std::move(result); });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return outcome.has_value(); }, 20s));
    ASSERT_TRUE(outcome->ok()) << outcome->error().message.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF")) << pdf.left(16).constData();
    // A PDF closes with this marker, so finding it as well as the header shows that the end of the
    // file was written. The trim allows for a line break after it.
    EXPECT_TRUE(pdf.trimmed().endsWith("%%EOF"));
}
