#include "ScanWindow.h"

#include "crawl/PageParsePool.h"
#include "sites/ScanSettings.h"

#include <QCoreApplication>
#include <QThread>

namespace {

constexpr int kBusyPages = 150;

/// A site whose pages each link to every page of the site: every answer gives the pool a page
/// of many links to parse, so that a scan has many pages in the pool at any moment.
void serveBusySite(ScriptedHttpServer& server)
{
    QStringList hrefs;
    for (int i = 0; i < kBusyPages; ++i)
        hrefs.append(QStringLiteral("/p/%1.html").arg(i));
    const QByteArray page = htmlPage(QStringLiteral("Busy"), links(hrefs));
    const auto answer = [page](ScriptedHttpServer::Exchange& exchange) {
        exchange.respond(200, { { "Content-Type", "text/html" } }, page);
    };
    server.route("/", answer);
    for (int i = 0; i < kBusyPages; ++i)
        server.route(QStringLiteral("/p/%1.html").arg(i).toUtf8(), answer);
}

/// The home and defaults a window's controller is made with, so they exist before it.
struct IsolatedDefaults {
    TestSupport::IsolatedHome home;
    Defaults defaults;
};

/// One window scanning the busy site with a pool of three workers.
struct BusyWindow : IsolatedDefaults, ScanWindow {
    BusyWindow()
        : ScanWindow(defaults, 10, 8)
    {
        Log::setFilePath({});
        serveBusySite(server);
        engine->pageProcessing().setParseWorkers(3);
    }

    bool waitForPagesDone(std::uint64_t done)
    {
        return TestSupport::waitUntil([&] { return hub->progress().numberDone() >= done; }, 60s);
    }
};

PageParseJob jobFor(const QString& title, const std::shared_ptr<const ScanSettings>& settings)
{
    PageParseJob job;
    job.data = htmlPage(title, links({ QStringLiteral("/a.html"), QStringLiteral("/b.html") }));
    job.settings = settings;
    return job;
}

} // namespace

// Every page comes back parsed, on the main thread, with the text checks the settings ask for;
// results whose context is gone are dropped unseen, and a pool destroyed with pages still waiting
// returns at once, its owner's context going with it, and hands none of them on.
TEST(PageParsePool, ParsesOnWorkersAndReportsOnTheMainThread)
{
    auto settings = std::make_shared<ScanSettings>();
    settings->countKeywords = true;
    const std::shared_ptr<const ScanSettings> snapshot = settings;
    auto pool = std::make_unique<PageParsePool>(3);
    EXPECT_EQ(pool->workerCount(), 3);

    QObject context;
    QStringList titles;
    bool offMainThread = false;
    for (int i = 0; i < 20; ++i) {
        pool->submit(jobFor(QStringLiteral("Page %1").arg(i), snapshot), &context, [&](ParsedPage parsed) {
            offMainThread = offMainThread || QThread::currentThread() != QCoreApplication::instance()->thread();
            ASSERT_TRUE(parsed.parsed && parsed.parser);
            EXPECT_TRUE(parsed.keywordStuffed.has_value());
            EXPECT_FALSE(parsed.spellingCount.has_value());
            titles.append(parsed.parser->getTitle());
        });
    }
    ASSERT_TRUE(TestSupport::waitUntil([&] { return titles.size() == 20; }, 60s));
    EXPECT_FALSE(offMainThread);
    titles.sort();
    EXPECT_TRUE(titles.contains(QStringLiteral("Page 7")));

    int late = 0;
    {
        QObject gone;
        for (int i = 0; i < 20; ++i)
            pool->submit(jobFor(QStringLiteral("Gone"), snapshot), &gone, [&late](ParsedPage) { ++late; });
    }
    auto owner = std::make_unique<QObject>();
    for (int i = 0; i < 200; ++i)
        pool->submit(jobFor(QStringLiteral("Waiting"), snapshot), owner.get(), [&late](ParsedPage) { ++late; });
    pool.reset();
    owner.reset();
    settle(200);
    EXPECT_EQ(late, 0) << "a result reached the main thread after its owner was gone";
}

// Pages handed over in bursts, as answers arrive together, all come back (a burst wakes one worker,
// which wakes the next); pages handed back once filed are freed by the workers as they take new
// pages, or with the pool when none come.
TEST(PageParsePool, BurstsComeBackAndFiledPagesAreHandedBack)
{
    const std::shared_ptr<const ScanSettings> snapshot = std::make_shared<ScanSettings>();
    auto pool = std::make_unique<PageParsePool>(3);
    QObject context;
    std::vector<ParsedPage> filed;
    int done = 0;
    constexpr int burstSize = 12;
    for (int burst = 1; burst <= 10; ++burst) {
        for (int i = 0; i < burstSize; ++i) {
            pool->submit(jobFor(QStringLiteral("Burst %1").arg(burst), snapshot), &context, [&](ParsedPage parsed) {
                EXPECT_TRUE(parsed.parsed && parsed.parser);
                ++done;
                filed.push_back(std::move(parsed));
            });
        }
        ASSERT_TRUE(TestSupport::waitUntil([&] { return done == burst * burstSize; }, 60s)) << "burst " << burst;
        pool->discard(std::move(filed));
        filed.clear();
    }
    pool->discard({});
    for (int i = 0; i < burstSize; ++i)
        pool->submit(jobFor(QStringLiteral("Last"), snapshot), &context,
            [&](ParsedPage parsed) { filed.push_back(std::move(parsed)); });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return filed.size() == std::size_t(burstSize); }, 60s));
    pool->discard(std::move(filed));
    pool.reset();
}

// A new scan started while pages of the old one are being parsed files none of them: the new
// scan's records are its own site's alone, whatever the pool size.
TEST(PageParsePool, ANewScanDropsThePagesOfTheOld)
{
    TestSupport::IsolatedHome home;
    Log::setFilePath({});
    ScriptedHttpServer server;
    ASSERT_TRUE(server.start());
    QString manyLinks;
    for (int i = 0; i < 3000; ++i)
        manyLinks += QStringLiteral("<a href=\"/old/%1.html\">old %1</a>\n").arg(i);
    const QByteArray oldIndex = htmlPage(QStringLiteral("Old"), manyLinks);
    server.route("/old.html", [oldIndex](ScriptedHttpServer::Exchange& exchange) {
        exchange.respond(200, { { "Content-Type", "text/html" } }, oldIndex);
    });
    const QByteArray newIndex = htmlPage(QStringLiteral("New"), links({ QStringLiteral("/new/one.html") }));
    server.route("/new.html", [newIndex](ScriptedHttpServer::Exchange& exchange) {
        exchange.respond(200, { { "Content-Type", "text/html" } }, newIndex);
    });
    server.route("/new/one.html", [](ScriptedHttpServer::Exchange& exchange) {
        exchange.respond(200, { { "Content-Type", "text/html" } }, htmlPage(QStringLiteral("One"), QString()));
    });

    Defaults defaults;
    FakeCrawlSite site;
    site.form().setText(QStringLiteral("timeoutField"), QStringLiteral("5"));
    site.form().setText(QStringLiteral("levelsLimitField"), QStringLiteral("100"));
    RecordingScanObserver observer;
    AnsweringScanUi ui;
    ZozoRidazavHub::Services services;
    services.site = &site;
    services.defaults = &defaults;
    services.observer = &observer;
    services.ui = &ui;
    ZozoRidazavHub hub(services);
    CrawlEngine engine(hub);

    for (int attempt = 0; attempt < 5; ++attempt) {
        site.url = server.url(QStringLiteral("/old.html"));
        const int before = server.requestCount("/old.html");
        hub.startScan();
        // The old page has been answered (and handed to the pool) when its request is counted; the
        // new scan starts at once.
        ASSERT_TRUE(TestSupport::waitUntil(
            [&] { return server.requestCount("/old.html") > before && hub.progress().numberDone() > 0; }, 60s));
        site.url = server.url(QStringLiteral("/new.html"));
        hub.startScan();
        ASSERT_TRUE(TestSupport::waitUntil([&] { return hub.runState() == ScanRunState::Finished; }, 60s));
        settle(100);
        QStringList names;
        for (std::int64_t i = 0; i < hub.getCount(); ++i)
            names.append(hub.urlAt(i)->getLinkUrl().mid(server.url(QString()).size()));
        EXPECT_EQ(names, (QStringList { QStringLiteral("/new.html"), QStringLiteral("/new/one.html") })) << attempt;
    }
    server.stop();
}

// Pausing while the pool holds pages of the scan, then continuing: pages parsed during the pause
// are filed into the same scan, and the scan ends with every page once, none lost or doubled.
TEST(PageParsePool, PauseAndContinueWhileThePoolIsBusy)
{
    BusyWindow window;
    window.hub->startScan();
    ASSERT_TRUE(window.waitForPagesDone(20));
    window.hub->stop();
    ASSERT_EQ(window.hub->runState(), ScanRunState::Paused);
    settle(50);
    window.hub->continueCrawl();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return window.hub->runState() == ScanRunState::Finished; }, 60s));
    settle(50);
    QStringList expected { QStringLiteral("/") };
    for (int i = 0; i < kBusyPages; ++i)
        expected.append(QStringLiteral("/p/%1.html").arg(i));
    expected.sort();
    EXPECT_EQ(window.paths(), expected);
}

// Closing the window while the pool parses pages of a running scan: the scan is stopped, the
// engine and the controller go at once, and no result reaches them afterwards (the sanitizer
// passes see any page still read or filed after it was freed).
TEST(PageParsePool, ClosingTheWindowWhileThePoolIsBusy)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        BusyWindow window;
        window.hub->startScan();
        ASSERT_TRUE(window.waitForPagesDone(std::uint64_t(10 + 20 * attempt)));
        window.hub->fullStop();
        window.engine.reset();
        window.hub.reset();
        settle(100);
    }
}

// A result's callback may end the pool (the scan it belongs to goes): the results delivered with
// it are dropped, and nothing of the pool is used afterwards.
TEST(PageParsePool, ACallbackMayEndThePool)
{
    const std::shared_ptr<const ScanSettings> settings = std::make_shared<ScanSettings>();
    auto pool = std::make_unique<PageParsePool>(2);
    QObject context;
    int calls = 0;
    for (int i = 0; i < 30; ++i) {
        pool->submit(jobFor(QStringLiteral("Page %1").arg(i), settings), &context, [&](ParsedPage) {
            ++calls;
            pool.reset();
        });
    }
    ASSERT_TRUE(TestSupport::waitUntil([&] { return calls > 0; }, 60s));
    settle(100);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(pool);
}
