#include "CrawlFixture.h"

#include "crawl/ScanStarter.h"
#include "crawl/StartingUrl.h"
#include "sites/ScanSettings.h"

#include "../platform/ScriptedHttpServer.h"
#include "model/ModelSettings.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

// A web start reads robots.txt and then the page, limits the crawl to the page's folder and
// sends the starting page as the first request.
TEST_F(CrawlFixture, WebStartFetchesRobotsThenPageAndLimitsToFolder)
{
    TestHttpServer server;
    server.put(QStringLiteral("a/b/p.html"), "<html><body>hi</body></html>");
    form().setOn(QStringLiteral("blacklistByRobotsTxtCheckBox"), true);
    ASSERT_TRUE(startAndWait(server.host() + QStringLiteral("/a/b/p.html")));

    const QString base = QStringLiteral("http://") + server.host();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return server.requests().size() >= 2; }));
    EXPECT_EQ(
        server.requests().mid(0, 2), QStringList({ QStringLiteral("/robots.txt"), QStringLiteral("/a/b/p.html") }));
    EXPECT_EQ(hooks.sent, QStringList { base + QStringLiteral("/a/b/p.html") });
    EXPECT_EQ(hub->scope().settings().followBlacklist,
        QStringList { QStringLiteral("!") + server.host() + QStringLiteral("/a/b") });
    EXPECT_EQ(observer.limit, QStringLiteral("/a/b"));
    EXPECT_EQ(hub->queries().getStartingDir(), base + QStringLiteral("/a/b"));
    EXPECT_EQ(hub->scope().domains(), QStringList { server.host() });
    EXPECT_EQ(hub->runState(), ScanRunState::Running);
    EXPECT_EQ(hub->state().numberOfThreadsDetached, 1);
    EXPECT_EQ(hub->state().nextUrlToCrawl, 1);

    // A file at the top of the site sets no folder rule.
    server.put(QStringLiteral("p.html"), "<html></html>");
    ASSERT_TRUE(startAndWait(server.host() + QStringLiteral("/p.html")));
    EXPECT_TRUE(hub->scope().settings().followBlacklist.isEmpty());
    EXPECT_EQ(hub->queries().getStartingDir(), base);
}

// Folder scope of starting paths, without a server.
TEST(ScanStarter, FolderScopeTable)
{
    struct Case {
        const char* url;
        bool wordpress;
        const char* rule;
        const char* startingDir; ///< "" for none
    } cases[] = {
        { "http://a.test/", false, "", "" },
        { "http://a.test/p.html", false, "", "http://a.test" },
        { "http://a.test/d/", false, "!a.test/d", "http://a.test/d" },
        { "http://a.test/d/e/p.html?x=1", false, "!a.test/d/e", "http://a.test/d/e" },
        { "http://a.test:8080/d/p.html", false, "!a.test:8080/d", "http://a.test:8080/d" },
        { "http://a.test/page", true, "", "" },
        { "http://a.test/d/page", true, "!a.test/d", "http://a.test/d" },
        { "http://a.test/d%20e/p.html", false, "!a.test/d e", "http://a.test/d%20e" },
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.url);
        const ScanStarter::FolderScope scope = ScanStarter::folderScope(text, *Url::parse(text), c.wordpress);
        EXPECT_EQ(scope.folderRule, QString::fromUtf8(c.rule)) << c.url;
        EXPECT_EQ(scope.startingDir.value_or(QString()), QString::fromUtf8(c.startingDir)) << c.url;
    }
    const QString page = QStringLiteral("http://a.test/d/page");
    QString last;
    EXPECT_TRUE(ScanStarter::isAmbiguous(page, *Url::parse(page), false, false, &last));
    EXPECT_EQ(last, QStringLiteral("page"));
    EXPECT_FALSE(ScanStarter::isAmbiguous(page, *Url::parse(page), true, false));
    EXPECT_FALSE(ScanStarter::isAmbiguous(page, *Url::parse(page), false, true));
}

// Typed starting texts become URLs: a scheme is added, an absolute path is a local start.
TEST(ScanStarter, NormalisesStartingText)
{
    EXPECT_EQ(StartingUrl::normalise(QStringLiteral("a.test")), QStringLiteral("http://a.test"));
    EXPECT_EQ(StartingUrl::normalise(QStringLiteral("www.site.test/x")), QStringLiteral("http://www.site.test/x"));
    EXPECT_EQ(StartingUrl::normalise(QStringLiteral("https://a.test/")), QStringLiteral("https://a.test/"));
    EXPECT_EQ(StartingUrl::normalise(QStringLiteral("/home/me/My Site/a&amp;b.html")),
        QStringLiteral("file:///home/me/My%20Site/a&b.html"));
    // A text that is not a valid URL is opened in its percent-encoded form.
    const std::optional<Url> spaced = StartingUrl::parse(QStringLiteral("http://a.test/a b.html"));
    ASSERT_TRUE(spaced);
    EXPECT_EQ(spaced->absoluteString(), QStringLiteral("http://a.test/a%20b.html"));
}

// A local folder is scanned from its default file; "/x" on its pages names a file of the folder.
TEST_F(CrawlFixture, LocalFolderStartsFromIndex)
{
    QTemporaryDir dir;
    QFile index(dir.filePath(QStringLiteral("index.html")));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write("<html><body><a href=\"/x.html\">x</a></body></html>");
    index.close();

    ASSERT_TRUE(startAndWait(dir.path()));
    const QString folder = QStringLiteral("file://") + dir.path() + u'/';
    ASSERT_EQ(hooks.sent.size(), 1);
    EXPECT_EQ(hooks.sent.first(), folder + QStringLiteral("index.html"));
    EXPECT_FALSE(hub->state().plainTextMode);
    EXPECT_EQ(hub->scope().domains(), QStringList { folder });
    const ScopeRules::PageBase page(folder + QStringLiteral("index.html"), UrlStrings::Compatibility::Off);
    const std::optional<Url> x = hub->scope().resolveLink(QStringLiteral("/x.html"), page);
    ASSERT_TRUE(x);
    EXPECT_EQ(x->absoluteString(), folder + QStringLiteral("x.html"));
    EXPECT_TRUE(hub->scope().isInternal(*x));
    EXPECT_FALSE(hub->scope().isInternal(*Url::parse(QStringLiteral("file:///etc/passwd"))));
}

// A local file with at most two "<" is a URL list; a starting URL ending in ".xml" is a sitemap.
TEST_F(CrawlFixture, UrlListAndSitemapStartAsSuch)
{
    QTemporaryDir dir;
    QFile list(dir.filePath(QStringLiteral("urls.txt")));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("http://a.test/1\nhttp://a.test/2\n");
    list.close();
    ASSERT_TRUE(startAndWait(list.fileName()));
    EXPECT_TRUE(hub->state().plainTextMode);
    EXPECT_FALSE(hub->state().scanningXMLFile);

    TestHttpServer server;
    server.put(
        QStringLiteral("sitemap.xml"), "<?xml version=\"1.0\"?><urlset><url><loc>http://a.test/</loc></url></urlset>");
    ASSERT_TRUE(startAndWait(server.host() + QStringLiteral("/sitemap.xml")));
    EXPECT_TRUE(hub->state().scanningXMLFile);
    EXPECT_TRUE(hub->queries().startingPointWasXML());
    EXPECT_FALSE(hub->state().plainTextMode);
}

// The starting page's declared charset and generator are read.
TEST_F(CrawlFixture, StartingPageEncodingAndGenerator)
{
    TestHttpServer server;
    QByteArray latin2 = "<html><head><meta charset=\"iso-8859-2\"><title>x</title></head><body>";
    latin2 += char(0xB1); // "ą" in Latin-2, not valid UTF-8
    latin2 += "</body></html>";
    server.put(QStringLiteral("l2.html"), latin2);
    server.put(QStringLiteral("gen.html"),
        "<html><head><meta name=\"generator\" content=\"Wix.com Website Builder\"></head><body></body></html>");
    server.put(QStringLiteral("plain.html"), "<html><head><title>t</title></head><body>ok</body></html>");

    EXPECT_EQ(hub->queries().getDetectedEncoding(), TextEncodings::Utf8);
    ASSERT_TRUE(startAndWait(server.host() + QStringLiteral("/l2.html")));
    EXPECT_EQ(hub->state().detectedEncoding, TextEncodings::Latin2);
    EXPECT_FALSE(hub->settings().siteBuilder);

    // The site-builder finding belongs to that scan; the shared defaults never hear of it.
    ASSERT_TRUE(startAndWait(server.host() + QStringLiteral("/gen.html")));
    EXPECT_TRUE(hub->settings().siteBuilder);
    EXPECT_FALSE(defaults->hasStoredValue(QStringLiteral("wixSite")));
    EXPECT_FALSE(defaults->hasStoredValue(QStringLiteral("wordpressUrls")));

    ASSERT_TRUE(startAndWait(server.host() + QStringLiteral("/plain.html")));
    EXPECT_FALSE(hub->settings().siteBuilder);
    EXPECT_EQ(hub->queries().getDetectedEncoding(), TextEncodings::Utf8);
}

// The links limit is brought back into range at the start.
TEST_F(CrawlFixture, LinksLimitResetAtStart)
{
    for (const char* value : { "7000000", "-1" }) {
        form().setText(QStringLiteral("linksLimitField"), QLatin1String(value));
        ASSERT_TRUE(startAndWait(QStringLiteral("/nonexistent/folder/file.html")));
        EXPECT_EQ(form().text(QStringLiteral("linksLimitField")), QStringLiteral("6000000")) << value;
    }
}

// An ambiguous start: a person is asked; an unattended scan, or a headless window, decides
// alone and never rewrites the stored site.
TEST_F(CrawlFixture, AmbiguousStartAnswers)
{
    TestHttpServer server;
    server.put(QStringLiteral("d/page"), "<html></html>");
    const QString start = server.host() + QStringLiteral("/d/page");

    ui.ambiguous = ScanUi::AmbiguousStartAnswer::IsDirectory;
    ASSERT_TRUE(startAndWait(start));
    EXPECT_EQ(ui.asked, QStringList { QStringLiteral("page") });
    EXPECT_EQ(site.url, QStringLiteral("http://") + start + u'/');
    EXPECT_EQ(hub->scope().settings().followBlacklist.value(0),
        QStringLiteral("!") + server.host() + QStringLiteral("/d/page"));

    ui.asked.clear();
    site.storedWrites = 0;
    ASSERT_TRUE(startAndWait(start, FinishAction::EndOfScanActions));
    EXPECT_TRUE(ui.asked.isEmpty());
    EXPECT_EQ(site.storedWrites, 0);
    EXPECT_EQ(site.url, start);
    EXPECT_FALSE(form().isOn(QStringLiteral("wordpressUrls")));
    EXPECT_EQ(
        hub->scope().settings().followBlacklist.value(0), QStringLiteral("!") + server.host() + QStringLiteral("/d"));

    hub->setUi(nullptr); // the headless answer
    ASSERT_TRUE(startAndWait(start));
    EXPECT_EQ(site.storedWrites, 0);
    EXPECT_FALSE(form().isOn(QStringLiteral("wordpressUrls")));
}

// A start that is not a web URL is not requested.
TEST_F(CrawlFixture, OtherSchemesAreNotRequested)
{
    site.url = QStringLiteral("ftp://a.test/file.html");
    hub->startScan();
    ASSERT_TRUE(TestSupport::waitUntil([this] { return hub->progress().numberDone() == 1; }));
    EXPECT_TRUE(hooks.sent.isEmpty());
    EXPECT_EQ(hub->urlAt(0)->getStatus(ModelSettings {}), QStringLiteral("Not checked"));
}

// A window closed while its scan is starting: the start's fetches end after the controller is
// gone, and what they bring back must not reach it.
TEST_F(CrawlFixture, ControllerGoneBeforeTheStartsFetchesEnd)
{
    ScriptedHttpServer server;
    server.route("/", [](ScriptedHttpServer::Exchange& exchange) {
        if (exchange.pause(std::chrono::milliseconds(300)))
            exchange.respond(
                200, { { "Content-Type", "text/html" } }, "<html><body><a href=\"a.html\">a</a></body></html>");
    });
    ASSERT_TRUE(server.start());
    site.url = server.url(QStringLiteral("/"));
    hub->startScan();
    ASSERT_EQ(hub->runState(), ScanRunState::Starting);
    hub.reset();
    QThreadPool::globalInstance()->waitForDone(10000);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(server.requestCount("/"), 1);
}

// A start that cannot get going (a port no URL can have, a text that makes no URL, a local file
// that is not there) ends the scan as failed, with the reason, after telling the person; nothing
// is requested. A port nothing listens on is a start like any other: its first request fails.
TEST_F(CrawlFixture, FailedStartEndsTheScan)
{
    struct Case {
        const char* name;
        QString url;
    };
    const Case cases[] = {
        { "port out of range", QStringLiteral("http://127.0.0.1:99999/index.html") },
        { "no url at all", QStringLiteral("http://exa mple.com:x/") },
        { "missing local file",
            QStringLiteral("file:///nonexistent-%1/index.html").arg(QCoreApplication::applicationPid()) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.asked.clear();
        const int didntStart = observer.didntStart;
        ASSERT_TRUE(startAndWait(c.url));
        EXPECT_EQ(hub->runState(), ScanRunState::Failed);
        EXPECT_FALSE(hub->startError().isEmpty());
        EXPECT_EQ(ui.asked.size(), 1) << "the alert with the reason";
        EXPECT_EQ(observer.didntStart, didntStart + 1);
        EXPECT_EQ(observer.goActions.last(), GoAction::Start);
        EXPECT_TRUE(hooks.sent.isEmpty());
    }

    // An unattended scan logs the reason instead of asking anybody.
    ui.asked.clear();
    ASSERT_TRUE(startAndWait(QStringLiteral("http://127.0.0.1:99999/"), FinishAction::EndOfScanActions));
    EXPECT_EQ(hub->runState(), ScanRunState::Failed);
    EXPECT_TRUE(ui.asked.isEmpty());

    // The next start, of a good URL, runs as ever.
    ASSERT_TRUE(startAndWait(QStringLiteral("http://127.0.0.1:9/index.html")));
    EXPECT_EQ(hub->runState(), ScanRunState::Running);
    EXPECT_TRUE(hub->startError().isEmpty());
    EXPECT_EQ(hooks.sent.size(), 1);
}

// The start's two reads ask as the scan's requests do: with the site's own headers (a site gated
// on one answers them), and giving up after the site's time-out rather than the platform's.
TEST_F(CrawlFixture, StartReadsUseTheSitesHeadersAndTimeOut)
{
    using namespace std::chrono_literals;
    ScriptedHttpServer server;
    const auto gated = [](ScriptedHttpServer::Exchange& exchange) {
        if (exchange.request.header("X-Gate") == "open")
            exchange.respond(200, { { "Content-Type", "text/html" } }, "<html><body>in</body></html>");
        else
            exchange.respond(403, {}, "closed");
    };
    server.route("/robots.txt", gated);
    server.route("/gated.html", gated);
    server.route(
        "/stalls.html", ScriptedHttpServer::stallAfter("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n<html>"));
    ASSERT_TRUE(server.start());
    form().setOn(QStringLiteral("blacklistByRobotsTxtCheckBox"), true);
    form().setText(QStringLiteral("customHeaderKey1"), QStringLiteral("X-Gate"));
    form().setText(QStringLiteral("customHeaderValue1"), QStringLiteral("open"));
    form().setText(QStringLiteral("timeoutField"), QStringLiteral("1"));

    ASSERT_TRUE(startAndWait(server.url(QStringLiteral("/gated.html"))));
    ASSERT_EQ(server.requestCount("/robots.txt"), 1);
    ASSERT_EQ(server.requestCount("/gated.html"), 1);
    for (const ScriptedHttpServer::Request& request : server.requests())
        EXPECT_EQ(request.header("X-Gate"), "open") << request.path.constData();

    // The platform's own time-out is a minute: a start that waited for it would miss this bound.
    site.url = server.url(QStringLiteral("/stalls.html"));
    hooks.sent.clear();
    hub->startScan();
    EXPECT_TRUE(TestSupport::waitUntil([this] { return !hooks.sent.isEmpty(); }, 25s));
}
