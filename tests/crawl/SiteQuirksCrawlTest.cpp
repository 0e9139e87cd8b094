#include "CrawlFixture.h"

#include "../platform/GzipBomb.h"
#include "../platform/ScriptedHttpServer.h"

#include "crawl/CrawlEngine.h"
#include "model/KstvLinkInstance.h"
#include "model/ModelSettings.h"
#include "model/UrlStrings.h"
#include "platform/TextCodec.h"
#include "views/core/LinkFilter.h"

#include <sys/resource.h>

#include <atomic>
#include <memory>

namespace {

using namespace std::chrono_literals;

QByteArray encoded(const QString& html, TextEncoding encoding)
{
    const std::optional<QByteArray> bytes = TextCodec::encode(html, encoding);
    EXPECT_TRUE(bytes) << TextCodec::name(encoding);
    return bytes.value_or(QByteArray());
}

QString page(const QString& title, const QString& body, const QString& head = {})
{
    return QStringLiteral("<html><head>%1<title>%2</title></head><body>%3</body></html>").arg(head, title, body);
}

QString anchor(const QString& href) { return QStringLiteral("<a href=\"%1\">link</a>\n").arg(href); }

/// Peak resident memory of the process so far, in bytes.
qint64 peakMemory()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_maxrss) * 1024;
}

/// A real controller and engine crawling a site scripted per path on 127.0.0.1, for sites whose
/// bytes or links are out of the ordinary.
class SiteQuirksTest : public CrawlFixture {
protected:
    SiteQuirksTest()
    {
        EXPECT_TRUE(server.start());
        form().setText(QStringLiteral("timeoutField"), QStringLiteral("10"));
        form().setText(QStringLiteral("levelsLimitField"), QStringLiteral("100"));
        form().setSliderValue(QStringLiteral("numberOfThreads"), 4);
        engine = std::make_unique<CrawlEngine>(*hub);
    }
    ~SiteQuirksTest() override
    {
        engine.reset();
        server.stop();
    }

    void serve(const QByteArray& path, const QByteArray& body, const QByteArray& type = "text/html", int status = 200)
    {
        server.route(path, [body, type, status](ScriptedHttpServer::Exchange& exchange) {
            exchange.respond(status, { { "Content-Type", type } }, body);
        });
    }

    /// Starts a scan of `path` and waits for its end.
    bool crawl(const QString& path)
    {
        site.url = server.url(path);
        hub->startScan();
        return TestSupport::waitUntil([this] { return hub->runState() == ScanRunState::Finished; }, 90s);
    }

    /// The record whose link URL is this server's `pathAndQuery`.
    KstvUrl* record(const QString& pathAndQuery) const
    {
        for (std::int64_t i = 0; i < hub->getCount(); ++i) {
            if (hub->urlAt(i)->getLinkUrl() == server.url(pathAndQuery))
                return hub->urlAt(i);
        }
        return nullptr;
    }

    /// Link URLs of every record, for failure messages.
    std::string names() const
    {
        QStringList all;
        for (std::int64_t i = 0; i < hub->getCount(); ++i)
            all.append(hub->urlAt(i)->getLinkUrl());
        return all.join(QLatin1Char(' ')).toStdString();
    }

    ScriptedHttpServer server;
    std::unique_ptr<CrawlEngine> engine;
};

// ---------------------------------------------------------------------------------------------
// Encodings.

// A starting page whose charset only its Content-Type header gives is read in it, and so are the
// site's other pages that declare nothing.
TEST_F(SiteQuirksTest, StartingPageCharsetFromTheHeader)
{
    const QString title = QStringLiteral("Zażółć gęślą jaźń");
    serve("/index.html", encoded(page(title, anchor(QStringLiteral("strona.html"))), TextEncodings::Latin2),
        "text/html; charset=ISO-8859-2");
    serve("/strona.html",
        encoded(page(QStringLiteral("Łódź"), anchor(QStringLiteral("index.html"))), TextEncodings::Latin2));
    ASSERT_TRUE(crawl(QStringLiteral("/index.html")));
    ASSERT_TRUE(record(QStringLiteral("/index.html")));
    EXPECT_EQ(record(QStringLiteral("/index.html"))->getLinkPageTitle(), title);
    ASSERT_TRUE(record(QStringLiteral("/strona.html"))) << names();
    EXPECT_EQ(record(QStringLiteral("/strona.html"))->getLinkPageTitle(), QStringLiteral("Łódź"));
}

// Pages in EUC-KR, EUC-JP, lower-case "shift_jis" and UTF-16 with a byte-order mark: titles come
// out as written and a non-ASCII link is requested as its UTF-8 form.
TEST_F(SiteQuirksTest, PagesInOtherEncodingsGiveTheirTitlesAndLinks)
{
    const struct {
        const char* name;
        QByteArray head;
        TextEncoding encoding;
        QString words;
        QByteArray byteOrderMark;
    } cases[] = {
        { "euc-kr", "<meta charset=\"euc-kr\">", TextEncodings::EucKr, QStringLiteral("한국어"), {} },
        { "euc-jp", "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=EUC-JP\">", TextEncodings::EucJp,
            QStringLiteral("日本語"), {} },
        { "shift_jis", "<meta charset=\"shift_jis\">", TextEncodings::ShiftJis, QStringLiteral("日本語"), {} },
        { "utf-16", "", TextEncodings::Utf16LE, QStringLiteral("中文"), "\xFF\xFE" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray start = "/" + QByteArray(c.name) + ".html";
        const QByteArray target = "/" + QByteArray(c.name) + "/" + c.words.toUtf8().toPercentEncoding() + ".html";
        serve(start,
            c.byteOrderMark
                + encoded(page(c.words, anchor(QStringLiteral("%1/%2.html").arg(QLatin1String(c.name), c.words)),
                              QString::fromLatin1(c.head)),
                    c.encoding));
        serve(target, page(QStringLiteral("found"), QString()).toUtf8(), "text/html; charset=utf-8");
        ASSERT_TRUE(crawl(QString::fromLatin1(start)));
        ASSERT_TRUE(record(QString::fromLatin1(start)));
        EXPECT_EQ(record(QString::fromLatin1(start))->getLinkPageTitle(), c.words);
        EXPECT_EQ(server.requestCount(target), 1) << names();
        const KstvUrl* linked = record(QStringLiteral("/%1/%2.html").arg(QLatin1String(c.name), c.words));
        ASSERT_TRUE(linked) << names();
        EXPECT_TRUE(linked->getStatus(ModelSettings {}).startsWith(QLatin1String("200")))
            << qPrintable(linked->getStatus(ModelSettings {}));
    }
}

// ---------------------------------------------------------------------------------------------
// Bodies and requests with a bound.

// A small compressed body that inflates without end and a body that never ends both stop at the
// body limit with a clear status, holding no more memory than that; the scan goes on and ends.
TEST_F(SiteQuirksTest, EndlessBodiesStopAtTheLimit)
{
    defaults->set(QStringLiteral("maximumBodyMegabytes"), 2);
    const GzipBomb bomb;
    serve("/index.html",
        page(QStringLiteral("Home"), anchor("bomb.html") + anchor("endless.html") + anchor("fine.html")).toUtf8());
    serve("/fine.html", page(QStringLiteral("Fine"), QString()).toUtf8());
    server.route("/bomb.html", [&bomb](ScriptedHttpServer::Exchange& exchange) {
        exchange.write(
            "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Encoding: gzip\r\nConnection: close\r\n\r\n");
        if (!exchange.write(bomb.head))
            return;
        // 4 GB inflated at most, so that a client that never stops cannot keep the server busy for ever.
        for (int i = 0; i < 4096 && exchange.write(bomb.piece); ++i) { }
    });
    server.route("/endless.html", [](ScriptedHttpServer::Exchange& exchange) {
        exchange.write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n<html><body>");
        const QByteArray piece(64 * 1024, 'a');
        for (int i = 0; i < 65536 && exchange.write(piece); ++i) { }
    });
    const qint64 peakBefore = peakMemory();
    ASSERT_TRUE(crawl(QStringLiteral("/index.html")));
    for (const char* path : { "/bomb.html", "/endless.html" }) {
        const KstvUrl* cut = record(QString::fromLatin1(path));
        ASSERT_TRUE(cut) << path;
        EXPECT_EQ(cut->getStatus(ModelSettings {}), QStringLiteral("Resource exceeds maximum size (2 MB)")) << path;
        EXPECT_FALSE(cut->hasData()) << path;
    }
    EXPECT_TRUE(record(QStringLiteral("/fine.html"))->getStatus(ModelSettings {}).startsWith(QLatin1String("200")));
    EXPECT_LT(peakMemory() - peakBefore, qint64(512) * 1024 * 1024);
}

// A local start reads regular files only: a device that never ends is refused at once.
TEST_F(SiteQuirksTest, LocalStartReadsRegularFilesOnly)
{
    site.url = QStringLiteral("file:///dev/zero");
    hub->startScan();
    ASSERT_TRUE(TestSupport::waitUntil([this] { return !ui.asked.isEmpty(); }, 60s));
    EXPECT_TRUE(ui.asked.first().contains(QLatin1String("Not a regular file"))) << qPrintable(ui.asked.first());
}

// ---------------------------------------------------------------------------------------------
// Links.

// With session ids ignored, a site that hands out a fresh id on every link is one record per
// page, each page requested once.
TEST_F(SiteQuirksTest, FreshSessionIdOnEveryLinkIsOneRecord)
{
    form().setOn(QStringLiteral("ignoreSessid"), true);
    form().setText(QStringLiteral("sessidParam"), QStringLiteral("sid"));
    auto issued = std::make_shared<std::atomic<int>>(0);
    const auto handOutIds = [issued](ScriptedHttpServer::Exchange& exchange) {
        const int id = ++*issued;
        const QString body = anchor(QStringLiteral("/a.html?sid=%1").arg(id))
            + anchor(QStringLiteral("/b.html?x=1&sid=%1").arg(id))
            + anchor(QStringLiteral("/index.html?sid=%1").arg(id));
        exchange.respond(200, { { "Content-Type", "text/html" } }, page(QStringLiteral("Page"), body).toUtf8());
    };
    for (const QByteArray path : { "/index.html", "/a.html", "/b.html" })
        server.route(path, handOutIds);
    ASSERT_TRUE(crawl(QStringLiteral("/index.html")));
    EXPECT_EQ(hub->getCount(), 3) << names();
    // The starting page is read once more by the start itself.
    EXPECT_EQ(server.requestCount("/index.html"), 2);
    for (const QByteArray path : { "/a.html", "/b.html" })
        EXPECT_EQ(server.requestCount(path), 1) << path.constData();
}

// Relative links that climb above the root are requested as they are written: the server answers
// for that URL (here, as common servers do, with 400), so the climbing stops there and every
// page is requested once.
TEST_F(SiteQuirksTest, LinksAboveTheRootAreRequestedAsWritten)
{
    serve("/index.html", page(QStringLiteral("Home"), anchor("../up.html") + anchor("docs/page.html")).toUtf8());
    serve("/docs/page.html", page(QStringLiteral("Docs"), anchor("../../up.html") + anchor("../index.html")).toUtf8());
    // Were "/../up.html" requested as "/up.html", its relative links would climb again and again.
    serve("/up.html", page(QStringLiteral("Up"), anchor("../up.html")).toUtf8());
    for (const QByteArray path : { "/../up.html", "/../../up.html" })
        serve(path, "bad request", "text/plain", 400);
    ASSERT_TRUE(crawl(QStringLiteral("/index.html")));
    // The starting page is read once more by the start itself.
    EXPECT_EQ(server.requestCount("/index.html"), 2);
    for (const QByteArray path : { "/docs/page.html", "/../up.html" })
        EXPECT_EQ(server.requestCount(path), 1) << path.constData();
    EXPECT_EQ(server.requestCount("/up.html"), 0);
    const KstvUrl* above = record(QStringLiteral("/../up.html"));
    ASSERT_TRUE(above) << names();
    EXPECT_TRUE(above->getStatus(ModelSettings {}).startsWith(QLatin1String("400")))
        << qPrintable(above->getStatus(ModelSettings {}));
    EXPECT_EQ(hub->getCount(), 3) << names();
}

// A server that removes dot segments itself (Python's does) answers "/../de/index.html" with
// "/de/index.html", whose language links climb one level further each time. The climbing URLs
// are reported with that answer but their pages are not read, so every page is fetched once, each
// climbing URL at most once, and robots.txt keeps out "/it/" however the path climbs to it.
TEST_F(SiteQuirksTest, LinksAboveTheRootOnAServerThatRemovesDotSegments)
{
    TestHttpServer squashing;
    squashing.put(QStringLiteral("robots.txt"), "User-agent: *\nDisallow: /it/\n");
    const QStringList languages = { QStringLiteral("en"), QStringLiteral("it"), QStringLiteral("de") };
    const QStringList pages
        = { QStringLiteral("index.html"), QStringLiteral("a.html"), QStringLiteral("b.html"), QStringLiteral("c.html"),
              QStringLiteral("d.html"), QStringLiteral("e.html"), QStringLiteral("f.html"), QStringLiteral("g.html") };
    QString chooser;
    for (const QString& language : languages)
        chooser += anchor(language + QStringLiteral("/index.html"));
    squashing.put(QStringLiteral("index.html"), page(QStringLiteral("Languages"), chooser).toUtf8());
    for (const QString& language : languages) {
        QString body;
        for (const QString& sibling : pages)
            body += anchor(sibling);
        // One "../" too many.
        for (const QString& other : languages)
            body += anchor(QStringLiteral("../../%1/index.html").arg(other));
        for (const QString& name : pages)
            squashing.put(language + u'/' + name, page(language + u' ' + name, body).toUtf8());
    }
    form().setOn(QStringLiteral("blacklistByRobotsTxtCheckBox"), true);
    site.url = QStringLiteral("http://%1/index.html").arg(squashing.host());
    hub->startScan();
    ASSERT_TRUE(TestSupport::waitUntil([this] { return hub->runState() == ScanRunState::Finished; }, 90s));

    // robots.txt, the starting page twice (the start reads it once more), two languages' pages
    // and their two climbing links. The server's log may trail its last answers.
    const int expected = 1 + 2 + 2 * int(pages.size()) + 2;
    TestSupport::waitUntil([&squashing, expected] { return squashing.requests().size() >= expected; }, 10s);
    const QStringList requests = squashing.requests();
    const auto count = [&requests](const QString& path) { return int(requests.count(path)); };
    QStringList requestedDespiteRobots;
    QStringList repeated;
    for (const QString& path : requests) {
        const Url asAnswered = UrlStrings::withoutDotSegments(
            *Url::parse(QStringLiteral("http://h") + path), Url::ExcessParentSegments::Drop);
        if (asAnswered.path().startsWith(QLatin1String("/it/")))
            requestedDespiteRobots.append(path);
        if (count(path) > (path == QLatin1String("/index.html") ? 2 : 1) && !repeated.contains(path))
            repeated.append(path);
    }
    EXPECT_TRUE(requestedDespiteRobots.isEmpty())
        << requestedDespiteRobots.size() << " such as " << qPrintable(requestedDespiteRobots.mid(0, 10).join(u' '));
    EXPECT_TRUE(repeated.isEmpty()) << repeated.size() << " such as " << qPrintable(repeated.mid(0, 10).join(u' '));
    for (const QString& language : { QStringLiteral("en"), QStringLiteral("de") }) {
        for (const QString& name : pages)
            EXPECT_EQ(count(u'/' + language + u'/' + name), 1) << qPrintable(language + u'/' + name);
    }
    const QString text = requests.mid(0, 60).join(u' ');
    EXPECT_EQ(count(QStringLiteral("/../en/index.html")) + count(QStringLiteral("/../de/index.html")), 2)
        << qPrintable(text);
    EXPECT_EQ(requests.size(), expected) << qPrintable(text);

    const auto recordAt = [this, &squashing](const QString& path) -> const KstvUrl* {
        const QString wanted = QStringLiteral("http://%1%2").arg(squashing.host(), path);
        for (std::int64_t i = 0; i < hub->getCount(); ++i) {
            if (hub->urlAt(i)->getLinkUrl() == wanted)
                return hub->urlAt(i);
        }
        return nullptr;
    };
    const KstvUrl* climbing = recordAt(QStringLiteral("/../de/index.html"));
    ASSERT_TRUE(climbing) << names();
    EXPECT_TRUE(climbing->getStatus(ModelSettings {}).startsWith(QLatin1String("200")))
        << qPrintable(climbing->getStatus(ModelSettings {}));
    EXPECT_TRUE(climbing->getOutboundInstances().isEmpty());
    const KstvUrl* disallowed = recordAt(QStringLiteral("/../it/index.html"));
    ASSERT_TRUE(disallowed) << names();
    EXPECT_EQ(disallowed->getStatus(ModelSettings {}), QStringLiteral("Disallowed by robots.txt"));
}

// A missing image answered with an HTML error page is still an image: it shows under "Images
// only" with bad links only, and in its page's image list, whether the page names it by an image
// extension or as an img source without one. A missing page stays a page.
TEST_F(SiteQuirksTest, BrokenImagesAreListedAsImages)
{
    form().setOn(QStringLiteral("imgButton"), true);
    serve("/index.html",
        page(QStringLiteral("Home"),
            QStringLiteral("<img src=\"missing.png\" alt=\"logo\"><img src=\"photo?id=3\"><img src=\"fine.gif\">")
                + anchor("gone.html"))
            .toUtf8());
    serve("/fine.gif", "GIF89a", "image/gif");
    for (const QByteArray path : { "/missing.png", "/photo", "/gone.html" })
        serve(path, page(QStringLiteral("Not Found"), QStringLiteral("Sorry")).toUtf8(), "text/html", 404);
    ASSERT_TRUE(crawl(QStringLiteral("/index.html")));

    LinkFilter imagesOnly;
    imagesOnly.tag = int(LinkFilterTag::ImagesOnly);
    imagesOnly.badOnly = true;
    QStringList shown;
    for (std::int64_t i = 0; i < hub->getCount(); ++i) {
        const KstvUrl* record = hub->urlAt(i);
        if (imagesOnly.recordPasses(*record) && LinkFilter::isBad(*record, ModelSettings {}))
            shown.append(record->getLinkUrl().mid(server.url(QString()).size()));
    }
    shown.sort();
    EXPECT_EQ(shown, (QStringList { QStringLiteral("/missing.png"), QStringLiteral("/photo?id=3") })) << names();

    const KstvUrl* home = record(QStringLiteral("/index.html"));
    ASSERT_TRUE(home);
    QStringList listed;
    for (const KstvLinkInstance* occurrence : home->getLinkedImagesArray())
        listed.append(occurrence->target()->getLinkUrl().mid(server.url(QString()).size()));
    EXPECT_EQ(listed,
        (QStringList { QStringLiteral("/missing.png"), QStringLiteral("/photo?id=3"), QStringLiteral("/fine.gif") }));
}

} // namespace
