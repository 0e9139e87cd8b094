#include "CrawlFixture.h"

#include "../platform/ScriptedHttpServer.h"

#include "crawl/CrawlEngine.h"
#include "seo/KstvSEOManager.h"

namespace {

using namespace std::chrono_literals;

/// The controller with its own SEO engine, crawling a site scripted per path on 127.0.0.1.
class SeoDuringScanTest : public CrawlFixture {
protected:
    SeoDuringScanTest()
    {
        EXPECT_TRUE(server.start());
        form().setText(QStringLiteral("timeoutField"), QStringLiteral("5"));
        form().setText(QStringLiteral("levelsLimitField"), QStringLiteral("100"));
        form().setSliderValue(QStringLiteral("numberOfThreads"), 4);
        engine = std::make_unique<CrawlEngine>(*hub);
    }
    ~SeoDuringScanTest() override
    {
        engine.reset();
        server.stop();
    }

    void page(const QByteArray& path, const QString& head, const QString& body)
    {
        const QByteArray html = QStringLiteral("<html><head>%1</head><body>%2</body></html>").arg(head, body).toUtf8();
        server.route(path, [html](ScriptedHttpServer::Exchange& exchange) {
            exchange.respond(200, { { "Content-Type", "text/html; charset=utf-8" } }, html);
        });
    }

    ScriptedHttpServer server;
    std::unique_ptr<CrawlEngine> engine;
};

}

// A scan feeds every internal page to the controller's own engine once: a page's links are counted
// after they are walked (a page is offered before its links are read), redirects to one page give
// one SEO page, and the summary and pages-checked text come out at the end.
TEST_F(SeoDuringScanTest, ScanFillsTheEngine)
{
    QString many;
    for (int i = 0; i < 101; ++i)
        many += QStringLiteral("<a href=\"/ext%1.txt\">link</a>").arg(i);
    page("/", QStringLiteral("<title>Home</title>"),
        QStringLiteral("<a href=\"/many.html\">m</a><a href=\"/old.html\">o</a><a href=\"/target.html\">t</a>"));
    page("/many.html", QStringLiteral("<title>Many</title>"), many);
    page("/target.html", QString(), QStringLiteral("<a href=\"/\">home</a>"));
    server.route("/old.html", [](ScriptedHttpServer::Exchange& exchange) {
        exchange.respond(301, { { "Location", "/target.html" } });
    });
    for (int i = 0; i < 101; ++i) {
        server.route(QStringLiteral("/ext%1.txt").arg(i).toUtf8(), [](ScriptedHttpServer::Exchange& exchange) {
            exchange.respond(200, { { "Content-Type", "text/plain" } }, "text");
        });
    }
    KstvSEOManager* seo = hub->seoManager();
    ASSERT_NE(seo, nullptr);
    site.url = server.url(QStringLiteral("/"));
    hub->startScan();
    ASSERT_TRUE(TestSupport::waitUntil([this] { return hub->runState() == ScanRunState::Finished; }, 30s));

    EXPECT_EQ(seo->getTotalPageCount(), 3) << "home, many and target (reached twice)";
    EXPECT_EQ(seo->counters().toomanylinks, 1);
    EXPECT_EQ(seo->counters().notitle, 1);
    EXPECT_EQ(seo->counters().nodesc, 3);
    EXPECT_EQ(observer.pagesChecked.last(), QStringLiteral("3 page(s) scanned"));
    EXPECT_TRUE(seo->getShortSummary().contains(QStringLiteral("1 pages with more than 100 links\n")));
}

// A page without a single link (here a landing page with a form and a script to go on with) is
// an SEO page like any other: its title, description, headings and words reach the engine, and it
// still gives no links.
TEST_F(SeoDuringScanTest, PageWithoutLinksHasSeoData)
{
    page("/", QStringLiteral("<title>Home</title>"), QStringLiteral("<a href=\"/landing.html\">landing</a>"));
    page("/landing.html",
        QStringLiteral("<title>Landing</title><meta name=\"description\" content=\"Sign up for the newsletter\">"),
        QStringLiteral("<h1>Join us</h1><p>Four words of text</p><form><input name=\"mail\"></form>"
                       "<img src=\"/logo.png\"><script src=\"/go.js\"></script>"));
    KstvSEOManager* seo = hub->seoManager();
    ASSERT_NE(seo, nullptr);
    form().setOn(QStringLiteral("imgButton"), true);
    site.url = server.url(QStringLiteral("/"));
    hub->startScan();
    ASSERT_TRUE(TestSupport::waitUntil([this] { return hub->runState() == ScanRunState::Finished; }, 30s));

    ASSERT_EQ(seo->getTotalPageCount(), 2);
    const KstvUrl* landing = nullptr;
    for (std::int64_t i = 0; i < seo->getTotalPageCount(); ++i) {
        auto* page = dynamic_cast<KstvUrl*>(seo->getnthItem(i));
        if (page && page->getLinkUrl().endsWith(QLatin1String("/landing.html")))
            landing = page;
    }
    ASSERT_NE(landing, nullptr);
    EXPECT_EQ(landing->getLinkPageTitle(), QStringLiteral("Landing"));
    EXPECT_EQ(landing->getMetaDescription(), QStringLiteral("Sign up for the newsletter"));
    EXPECT_EQ(landing->getHeadings(), QStringList { QStringLiteral("Join us") });
    EXPECT_EQ(landing->getWordCount(), 6);
    EXPECT_TRUE(landing->getOutboundInstances().isEmpty());
    EXPECT_EQ(seo->counters().notitle, 0);
    EXPECT_EQ(seo->counters().nodesc, 1) << "only the home page has none";
    // The image and the script of a page without links stay unchecked.
    EXPECT_EQ(hub->getCount(), 2);
}
