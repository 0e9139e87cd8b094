// The scripted server is compiled into this program once, here.
#include "../platform/ScriptedHttpServer.cpp"

#include "FetchTestSupport.h"

#include "model/KstvRedirectHop.h"

#include <gtest/gtest.h>

using Headers = QList<QPair<QByteArray, QByteArray>>;
using namespace std::chrono_literals;

namespace {

// The Location value goes out as given, so a path such as "/b" reaches the fetch relative and has
// to be resolved against the URL that answered. The handler keeps its own copies of status and
// target because it runs later, when a request arrives and the arguments are gone.
void redirectTo(ScriptedHttpServer& server, const QByteArray& from, int status, const QByteArray& to)
{
    server.route(from, [status, to](ScriptedHttpServer::Exchange& ex) { ex.respond(status, { { "Location", to } }); });
}

// Answers 200 for a path, as a small HTML page by default. Passing an empty header list replaces
// the default type, which is how a test gets an answer without a Content-Type.
void page(ScriptedHttpServer& server, const QByteArray& path,
    const Headers& headers = { { "Content-Type", "text/html" } },
    const QByteArray& body = "<html><body>hi</body></html>")
{
    server.route(path, [headers, body](ScriptedHttpServer::Exchange& ex) { ex.respond(200, headers, body); });
}

} // namespace

// Hops are recorded in order with the status of each redirecting answer; a hop that only adds the
// ignored slash changes the link instead; a hop to another host makes the record external.
TEST(KstvUrlFetch, RecordsRedirectHops)
{
    ScriptedHttpServer server;
    redirectTo(server, "/a", 301, "/b");
    redirectTo(server, "/b", 302, "/c");
    page(server, "/c");
    redirectTo(server, "/dir", 301, "/dir/");
    page(server, "/dir/");
    // The handler builds its target when a request comes in, as the port is read from the running
    // server. The name localhost leads back to the same server but counts as another host than the
    // one in server.url, so the /c page can serve as an external target.
    server.route("/away", [&server](ScriptedHttpServer::Exchange& ex) {
        ex.respond(302, { { "Location", QStringLiteral("http://localhost:%1/c").arg(server.port()).toUtf8() } });
    });
    ASSERT_TRUE(server.start());

    FetchBench chain(server.url(QStringLiteral("/a")));
    ASSERT_TRUE(chain.run());
    // Three requests make two hops. A hop pairs the target with the status of the answer that
    // pointed to it: /b goes with the 301 from /a, and /c with the 302 from /b. The 200 of /c is
    // the final status and no hop.
    const QList<KstvRedirectHop> hops = chain.record.getRedirTable();
    ASSERT_EQ(hops.size(), 2);
    EXPECT_EQ(hops[0].url, server.url(QStringLiteral("/b")));
    EXPECT_EQ(hops[0].status, QStringLiteral("301 Moved Permanently"));
    EXPECT_EQ(hops[1].url, server.url(QStringLiteral("/c")));
    EXPECT_EQ(hops[1].status, QStringLiteral("302 Found"));
    EXPECT_EQ(chain.record.getFinalStatus(), QStringLiteral("200 OK"));
    // The order matters: the record is done, then its links are reported, then it is finished. A
    // "retry" in the list would mean the record had not settled.
    EXPECT_EQ(chain.owner.events, (QStringList { "done", "links", "finished" }));

    // A redirect to the same URL written otherwise sets the link URL anew: the fetch reports the
    // key for the scan to file the record under, and files nothing itself.
    FetchBench slash(server.url(QStringLiteral("/dir")));
    // With the slash ignored, /dir and /dir/ count as the same URL, so the 301 between them must
    // leave the hop table empty while the fetch still goes on to the 200 of /dir/.
    slash.owner.ignoreSlash = true;
    ASSERT_TRUE(slash.run());
    EXPECT_TRUE(slash.record.getRedirTable().isEmpty());
    EXPECT_EQ(slash.record.getFinalStatus(), QStringLiteral("200 OK"));
    ASSERT_EQ(slash.owner.relinked.size(), 1);
    EXPECT_EQ(slash.owner.relinked.first().first, &slash.record);
    // The reported key has no trailing slash although the page was answered at /dir/.
    EXPECT_EQ(slash.owner.relinked.first().second, server.url(QStringLiteral("/dir")));
    EXPECT_TRUE(chain.owner.relinked.isEmpty());

    FetchBench away(server.url(QStringLiteral("/away")));
    ASSERT_TRUE(away.run());
    // The record starts as internal and loses that when the redirect leaves the host; the hop is
    // still recorded. The default scope of the bench does not call this redirect insecure, so that
    // list stays empty.
    EXPECT_FALSE(away.record.isInternal());
    EXPECT_EQ(away.record.getRedirTable().size(), 1);
    EXPECT_TRUE(away.owner.insecure.isEmpty());

    // A redirect the scan counts as insecure is reported once, with the record's link URL.
    FetchBench insecure(server.url(QStringLiteral("/away")));
    // The scope answer ignores its URL and calls the redirect insecure, which lets the test reach
    // this branch with a plain HTTP server and the same /away route as above.
    insecure.owner.scope = [](const QString&) { return ScopeRules::RedirectScope::InsecureHttp; };
    ASSERT_TRUE(insecure.run());
    EXPECT_FALSE(insecure.record.isInternal());
    ASSERT_EQ(insecure.owner.insecure.size(), 1);
    EXPECT_EQ(insecure.owner.insecure.first().first, server.url(QStringLiteral("/away")));
}

// The redirect that goes to another host drops the body and the site's own headers.
TEST(KstvUrlFetch, RedirectToAnotherHostDropsBodyAndCustomHeaders)
{
    ScriptedHttpServer server;
    // A 307 asks the client to repeat the request with the same method and body, unlike a 302,
    // after which a POST commonly becomes a GET. An empty body at the target therefore shows that
    // the change of host removed it, not the status code.
    server.route("/login", [&server](ScriptedHttpServer::Exchange& ex) {
        ex.respond(
            307, { { "Location", QStringLiteral("http://localhost:%1/elsewhere").arg(server.port()).toUtf8() } });
    });
    page(server, "/elsewhere");
    ASSERT_TRUE(server.start());

    FetchBench bench(server.url(QStringLiteral("/login")));
    bench.record.setIsStartingPoint(true);
    UrlRequest post(server.url(QStringLiteral("/login")), 5.0);
    post.setMethod("POST");
    post.setBody("pass=secret");
    post.setHeader("X-Api-Key", "k3y");
    bench.start(post);
    // The list names the headers that belong to the site, which lets the fetch tell them from the
    // rest when the redirect changes host.
    bench.fetch->start(post, { QStringLiteral("X-Api-Key") });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return bench.owner.ended(); }, 5s));
    // The count is asserted first because the loop below skips other paths: with no request to
    // /elsewhere it would check nothing and still pass.
    ASSERT_EQ(server.requestCount("/elsewhere"), 1);
    for (const auto& request : server.requests()) {
        if (request.path != "/elsewhere")
            continue;
        EXPECT_TRUE(request.body.isEmpty());
        EXPECT_FALSE(request.hasHeader("X-Api-Key"));
        // The Host header must name the new target; one carried over from the first request would
        // still name the old host.
        EXPECT_EQ(request.header("Host"), QStringLiteral("localhost:%1").arg(server.port()).toUtf8());
    }
}

// Failures that earn one retry: a redirect loop, a 403, a stall; a HEAD error is asked again.
TEST(KstvUrlFetch, RetriesOnceThenSettles)
{
    ScriptedHttpServer server;
    // The number after "=" is raised by one and wraps at 25: n=0 leads to n=1, and n=24 gives 25 %
    // 25 = 0. No URL in the circle repeats until 25 redirects have been followed, and no page is
    // ever reached, so the fetch has to give up by itself.
    server.route("/loop", [](ScriptedHttpServer::Exchange& ex) {
        const int n = ex.request.target.mid(ex.request.target.indexOf('=') + 1).toInt();
        ex.respond(302, { { "Location", "/loop?n=" + QByteArray::number((n + 1) % 25) } });
    });
    server.route("/forbidden", [](ScriptedHttpServer::Exchange& ex) { ex.respond(403); });
    server.route("/missing", [](ScriptedHttpServer::Exchange& ex) { ex.respond(404); });
    // The pause is ten times the 0.3 second timeout used below, so the request times out well
    // before the handler is through.
    server.route("/stall", [](ScriptedHttpServer::Exchange& ex) { ex.pause(3s); });
    ASSERT_TRUE(server.start());

    // The expectations cover two runs of one record. A loop or a 403 leaves its status at the
    // first failure, while a stall leaves it empty until the second. The 403 reports links because
    // an answer did arrive; the loop and the stall end without a final answer and go from done to
    // finished.
    const struct {
        const char* path;
        QByteArray method;
        QString firstStatus;
        QString finalStatus;
        const char* finalEvents;
    } cases[] = {
        { "/loop?n=0", "GET", QStringLiteral("Too many HTTP redirects"), QStringLiteral("Too many HTTP redirects"),
            "done,finished" },
        { "/forbidden", "GET", QStringLiteral("403 Forbidden"), QStringLiteral("403 Forbidden"),
            "done,links,finished" },
        { "/stall", "GET", QString(), QStringLiteral("The request timed out"), "done,finished" },
    };
    // Both runs use the same bench, since the retry count lives in the record: the first run
    // raises it to 1 and asks for a retry, the second finds the retry spent and settles. A new
    // bench for the second run would ask for a retry again.
    for (const auto& c : cases) {
        FetchBench bench(server.url(QString::fromLatin1(c.path)));
        UrlRequest request(bench.record.getActualLinkUrl(), 0.3);
        ASSERT_TRUE(bench.run(request)) << c.path;
        EXPECT_EQ(bench.owner.events.join(','), QStringLiteral("retry")) << c.path;
        EXPECT_EQ(bench.record.getFinalStatus(), c.firstStatus) << c.path;
        EXPECT_EQ(bench.record.getRetryCount(), 1);
        ASSERT_TRUE(bench.run(request)) << c.path;
        EXPECT_EQ(bench.owner.events.join(','), QString::fromLatin1(c.finalEvents)) << c.path;
        EXPECT_EQ(bench.record.getFinalStatus(), c.finalStatus) << c.path;
    }

    // A server may refuse HEAD for a page it would serve to GET, so a 404 to a HEAD request asks
    // for a repeat instead of ending the record. The status is already stored at that point.
    FetchBench head(server.url(QStringLiteral("/missing")));
    UrlRequest request(head.record.getActualLinkUrl(), 5.0);
    request.setMethod("HEAD");
    ASSERT_TRUE(head.run(request));
    EXPECT_EQ(head.owner.events, QStringList { "retry" });
    EXPECT_EQ(head.record.getFinalStatus(), QStringLiteral("404 Not Found"));
}

// Retries that wait: a 429 for its Retry-After, a Refresh header for its delay; too many
// refresh hops end the record.
TEST(KstvUrlFetch, DelayedRepeatsAndRecurringRefresh)
{
    ScriptedHttpServer server;
    // The body is 9 bytes long, which the size check after the repeat relies on.
    server.route("/busy", [](ScriptedHttpServer::Exchange& ex) {
        ex.respond(429, { { "Retry-After", "2" } }, "slow down");
    });
    // The target is quoted and relative, so the fetch has to strip the quotes and resolve /n
    // against the server. Nothing is served at /n: the run ends once the repeat is asked for, and
    // the test does not follow it.
    server.route("/refresh", [](ScriptedHttpServer::Exchange& ex) {
        ex.respond(200, { { "Refresh", "1; URL='/n'" }, { "Content-Type", "text/html" } }, "<html></html>");
    });
    ASSERT_TRUE(server.start());

    FetchBench busy(server.url(QStringLiteral("/busy")));
    ASSERT_TRUE(busy.run(std::nullopt, 60s));
    EXPECT_EQ(busy.record.getRetryAfter(), 2);
    // Retry-After is given in seconds and retryAt in milliseconds, so 2 becomes at least 2000. The
    // check is a lower bound, which leaves room for a later time.
    EXPECT_GE(busy.owner.retryAt, 2000);
    EXPECT_EQ(busy.owner.events, QStringList { "retry" });
    // The repeat starts from an empty body.
    busy.owner.events.clear();
    ASSERT_TRUE(busy.run());
    // Both answers carry the same 9 bytes; a body kept from the first one would make this 18. The
    // second 429 settles the record instead of asking for another retry.
    EXPECT_EQ(busy.record.getFileSizeInBytes(), 9);
    EXPECT_EQ(busy.owner.events, (QStringList { "done", "links", "finished" }));

    FetchBench refresh(server.url(QStringLiteral("/refresh")));
    ASSERT_TRUE(refresh.run(std::nullopt, 60s));
    EXPECT_GE(refresh.owner.retryAt, 1000);
    ASSERT_EQ(refresh.record.getRedirTable().size(), 1);
    EXPECT_EQ(refresh.record.getRedirTable()[0].url, server.url(QStringLiteral("/n")));
    EXPECT_EQ(refresh.record.getRedirTable()[0].reason, KstvRedirectHop::RefreshHeader);
    EXPECT_EQ(refresh.record.getFinalStatus(), QStringLiteral("200 header field refresh"));

    // Ten refresh hops are put into the table beforehand, so the one new answer is enough to pass
    // the limit without waiting through ten real delays. The record then ends with no retry and no
    // links.
    FetchBench recurring(server.url(QStringLiteral("/refresh")));
    for (int i = 0; i < 10; ++i)
        recurring.record.addRedirWithStatusReason(
            server.url(QStringLiteral("/refresh")), QStringLiteral("200"), KstvRedirectHop::RefreshHeader);
    ASSERT_TRUE(recurring.run());
    EXPECT_EQ(recurring.record.getFinalStatus(), QStringLiteral("recurring refresh"));
    EXPECT_EQ(recurring.owner.events, (QStringList { "done", "finished" }));
}

// Content kind and whether the body is read.
TEST(KstvUrlFetch, ClassifiesContentAndSkipsUnwantedBodies)
{
    ScriptedHttpServer server;
    server.route("/big", [](ScriptedHttpServer::Exchange& ex) {
        ex.respond(200, { { "Content-Length", "5000000" } });
    });
    // 4194304 is 4 * 1024 * 1024. A length of exactly this much is still read as a page, while the
    // 5000000 of /big is not. Neither answer has a type or an extension, so the length alone makes
    // the difference.
    server.route("/limit", [](ScriptedHttpServer::Exchange& ex) {
        ex.respond(200, { { "Content-Length", "4194304" } });
    });
    // The upper-case extension shows that the comparison ignores case, and it wins over the
    // text/html type that page() sends by default.
    page(server, "/doc.PDF");
    // The length 35 is passed along because the data contains zero bytes, and a QByteArray made
    // from the bare pointer would end at the first of them.
    page(server, "/zipped", { { "Content-Type", "text/html" }, { "Content-Encoding", "gzip" } },
        QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\xff\xb3\xc9\x28\xc9\xcd\xb1\xab\xca\x2c\x28\x48\x4d\xb1\xd1"
                   "\x07\x73\x00\x10"
                   "\xca\xc2\x5c\x13\x00\x00\x00",
            35));
    page(server, "/external");
    ASSERT_TRUE(server.start());

    const struct {
        const char* path;
        bool html;
    } heads[] = { { "/big", false }, { "/limit", true }, { "/doc.PDF", false } };
    for (const auto& c : heads) {
        FetchBench bench(server.url(QString::fromLatin1(c.path)));
        UrlRequest request(bench.record.getActualLinkUrl(), 5.0);
        request.setMethod("HEAD");
        ASSERT_TRUE(bench.run(request)) << c.path;
        EXPECT_EQ(bench.record.getIsHTML(), c.html) << c.path;
        EXPECT_EQ(bench.record.getcrawlStatus(), CrawlStep::Counted) << c.path;
    }

    FetchBench zipped(server.url(QStringLiteral("/zipped")));
    zipped.owner.onFinished = [&](KstvUrl*) {};
    ASSERT_TRUE(zipped.run());
    // The size is that of the unpacked body, 19 bytes, not the 35 bytes sent.
    EXPECT_EQ(zipped.record.getFileSizeInBytes(), 19) << zipped.record.getFinalStatus().toStdString();

    // The false marks the record as external. Its status is still taken from the answer, but the
    // body is not kept, and without a body there is no "links" event.
    FetchBench external(server.url(QStringLiteral("/external")), false);
    ASSERT_TRUE(external.run());
    EXPECT_EQ(external.record.getcrawlStatus(), CrawlStep::ExternalPageCancelled);
    EXPECT_EQ(external.record.getFinalStatus(), QStringLiteral("200 OK"));
    EXPECT_EQ(external.owner.events, (QStringList { "done", "finished" }));
    EXPECT_FALSE(external.record.hasData());
}

// Credentials: offered once per request, only to internal URLs.
TEST(KstvUrlFetch, BasicAuthenticationForInternalUrlsOnly)
{
    ScriptedHttpServer server;
    server.route("/private", [](ScriptedHttpServer::Exchange& ex) {
        if (ex.request.header("Authorization") == "Basic " + QByteArray("user:right").toBase64())
            ex.respond(200, { { "Content-Type", "text/html" } }, "<html>in</html>");
        else
            ex.respond(401, { { "WWW-Authenticate", "Basic realm=\"r\"" } });
    });
    ASSERT_TRUE(server.start());

    // The last case has the right password, so its failure can only come from the record being
    // external. The wrong password must end in a status too: offering it again after each 401
    // would never finish.
    const struct {
        const char* password;
        bool internal;
        QString status;
    } cases[] = {
        { "right", true, QStringLiteral("200 OK") },
        { "wrong", true, QStringLiteral("requires authentication") },
        { "right", false, QStringLiteral("requires authentication") },
    };
    for (const auto& c : cases) {
        // The server's request list grows over all cases, and the earlier internal ones did send
        // an Authorization header. Remembering the count limits the check below to the requests of
        // this case.
        const int before = int(server.requests().size());
        FetchBench bench(server.url(QStringLiteral("/private")), c.internal);
        bench.settings.attemptAuthenticate = true;
        bench.settings.userName = QStringLiteral("user");
        bench.settings.password = QString::fromLatin1(c.password);
        bench.settings.checkSoft404 = true;
        ASSERT_TRUE(bench.run()) << c.password;
        EXPECT_EQ(bench.record.getFinalStatus(), c.status) << c.password << c.internal;
        if (!c.internal) {
            for (const auto& request : server.requests().mid(before))
                EXPECT_FALSE(request.hasHeader("Authorization"));
        }
        // A later request of the same record may log in again.
        if (c.internal && c.status == QStringLiteral("200 OK")) {
            // The limit of one offer belongs to the request, not to the record. If it stayed with
            // the record, this second run would end as "requires authentication".
            ASSERT_TRUE(bench.run());
            EXPECT_EQ(bench.record.getFinalStatus(), QStringLiteral("200 OK"));
        }
    }
}

// While the scan is paused an answer changes nothing and calls nothing.
TEST(KstvUrlFetch, IgnoresAnswersWhilePaused)
{
    ScriptedHttpServer server;
    page(server, "/p");
    ASSERT_TRUE(server.start());
    FetchBench bench(server.url(QStringLiteral("/p")));
    // The flag is set before the start, so the answer is sure to arrive while the scan is paused.
    bench.owner.stop = true;
    bench.start();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return server.requestCount("/p") == 1; }, 5s));
    // The condition never holds, so this is a plain wait of 200 ms and its result is ignored. The
    // server counts a request before the client has the answer, and checking at once could pass
    // merely because nothing had arrived yet.
    TestSupport::waitUntil([] { return false; }, 200ms);
    EXPECT_TRUE(bench.owner.events.isEmpty());
    EXPECT_EQ(bench.record.getFinalStatus(), QString());
}

// Without a Content-Type the path's extension (never the query's) tells images, video and audio
// from pages, and a ".pdf" path is not read as a page whatever its type says.
TEST(KstvUrlFetch, ClassifiesAnswersByTypeOrByPathExtension)
{
    struct Case {
        QByteArray path;
        Headers headers;
        bool html, image, video, audio;
    };
    // The first five cases have no type and depend on the extension, in either letter case. For
    // /shown.png the type wins over the extension, for /doc.pdf the extension wins over the type,
    // and /photo has only its type to go by.
    const QList<Case> cases = {
        { "/pic.png", {}, false, true, false, false },
        { "/pic.JPG", {}, false, true, false, false },
        { "/clip.mp4", {}, false, false, true, false },
        { "/song.mp3", {}, false, false, false, true },
        { "/page.php", {}, true, false, false, false },
        { "/shown.png", { { "Content-Type", "text/html" } }, true, false, false, false },
        { "/doc.pdf", { { "Content-Type", "text/html" } }, false, false, false, false },
        { "/photo", { { "Content-Type", "image/jpeg" } }, false, true, false, false },
    };
    ScriptedHttpServer server;
    for (const Case& c : cases)
        page(server, c.path, c.headers, "<html><body>x</body></html>");
    ASSERT_TRUE(server.start());
    for (const Case& c : cases) {
        // The query looks like another extension and must not count.
        FetchBench bench(server.url(QString::fromLatin1(c.path + "?v=1.html")));
        ASSERT_TRUE(bench.run()) << c.path.constData();
        EXPECT_EQ(bench.record.getIsHTML(), c.html) << c.path.constData() << " " << c.headers.size();
        EXPECT_EQ(bench.record.getIsImage(), c.image) << c.path.constData();
        EXPECT_EQ(bench.record.getIsVideo(), c.video) << c.path.constData();
        EXPECT_EQ(bench.record.getIsAudio(), c.audio) << c.path.constData();
    }
}

// A record asked for as an image (by its extension or as an img element's source) stays an image
// when the answer is an error, whatever type the error page has; a success is classified by its
// type, and an error for a page stays a page.
TEST(KstvUrlFetch, BrokenImagesStayImages)
{
    struct Case {
        const char* name;
        QByteArray path;
        int status;
        bool linkedAsImage;
        bool html, image;
    };
    // All answers have an HTML type, so an image result has to come from the extension or from the
    // link. For /photo, which has no extension, the link is the only sign. For /shown the same
    // sign gives way to the type because the answer is a 200.
    const Case cases[] = {
        { "missing by extension", "/missing.png", 404, false, false, true },
        { "server error by extension", "/busy.GIF", 503, false, false, true },
        { "missing img source", "/photo", 404, true, false, true },
        { "missing page", "/gone.html", 404, false, true, false },
        { "img source answered by a page", "/shown", 200, true, true, false },
    };
    ScriptedHttpServer server;
    for (const Case& c : cases) {
        server.route(c.path, [status = c.status](ScriptedHttpServer::Exchange& exchange) {
            exchange.respond(
                status, { { "Content-Type", "text/html; charset=utf-8" } }, "<html><body>Sorry</body></html>");
        });
    }
    ASSERT_TRUE(server.start());
    for (const Case& c : cases) {
        FetchBench bench(server.url(QString::fromLatin1(c.path)));
        // The note has to be made before the run, since the answer is classified during it.
        if (c.linkedAsImage)
            bench.record.noteLinkedAsImage();
        ASSERT_TRUE(bench.run()) << c.name;
        EXPECT_TRUE(bench.record.getFinalStatus().startsWith(QString::number(c.status))) << c.name;
        EXPECT_EQ(bench.record.getIsHTML(), c.html) << c.name;
        EXPECT_EQ(bench.record.getIsImage(), c.image) << c.name;
    }

    // No answer at all: the image is broken still.
    const quint16 port = server.port();
    server.stop();
    FetchBench refused(QStringLiteral("http://127.0.0.1:%1/logo.png").arg(port));
    ASSERT_TRUE(refused.run());
    // Only the presence of a status is checked, not its text. With no headers to go by, the .png
    // extension alone makes this record an image.
    EXPECT_FALSE(refused.record.getFinalStatus().isEmpty());
    EXPECT_TRUE(refused.record.getIsImage());
}
