#include "CrawlFixture.h"

#include "crawl/CrawlEngine.h"
#include "model/ModelSettings.h"

namespace {

/// A real controller and engine crawling a small site served on 127.0.0.1: the start page links
/// to two pages, a missing one and a page on another host; one page links back.
class CrawlEngineTest : public CrawlFixture {
protected:
    CrawlEngineTest()
    {
        const QByteArray index = QStringLiteral(R"(<html><head><title>Home</title></head><body>
<a href="a.html">A</a> <a href="b.html">B</a> <a href="c.html">C</a>
<a href="http://localhost:%1/ext.html">Elsewhere</a></body></html>)")
                                     .arg(server.port())
                                     .toUtf8();
        server.put(QStringLiteral("index.html"), index);
        server.put(QStringLiteral("a.html"),
            R"(<html><head><title>A</title></head><body><a href="index.html">Home</a></body></html>)");
        server.put(QStringLiteral("b.html"), R"(<html><head><title>B</title></head><body>No links</body></html>)");
        server.put(QStringLiteral("ext.html"), R"(<html><head><title>X</title></head><body></body></html>)");
        form().setText(QStringLiteral("timeoutField"), QStringLiteral("30"));
        form().setText(QStringLiteral("levelsLimitField"), QStringLiteral("100"));
        form().setSliderValue(QStringLiteral("numberOfThreads"), 4);
        engine = std::make_unique<CrawlEngine>(*hub);
    }
    ~CrawlEngineTest() override { engine.reset(); }

    QString startUrl() const { return QStringLiteral("http://%1/index.html").arg(server.host()); }

    bool waitForFinish()
    {
        return TestSupport::waitUntil(
            [this] { return hub->runState() == ScanRunState::Finished; }, std::chrono::minutes(2));
    }

    int finishes() const { return int(observer.states.count(ScanRunState::Finished)); }

    KstvUrl* record(const QString& path) const
    {
        for (std::int64_t i = 0; i < hub->getCount(); ++i) {
            KstvUrl* url = hub->urlAt(i);
            if (url->getActualLinkUrl().endsWith(path))
                return url;
        }
        return nullptr;
    }

    /// Every record answered with the expected status, each counted once.
    void expectWholeSiteChecked()
    {
        EXPECT_EQ(finishes(), 1);
        EXPECT_EQ(hub->progress().numberDone(), std::uint64_t(hub->getCount()));
        for (std::int64_t i = 0; i < hub->getCount(); ++i) {
            const KstvUrl* url = hub->urlAt(i);
            const QString expected = url->getActualLinkUrl().endsWith(QStringLiteral("c.html")) ? QStringLiteral("404")
                                                                                                : QStringLiteral("200");
            EXPECT_TRUE(url->getStatus(ModelSettings {}).startsWith(expected))
                << qPrintable(url->getActualLinkUrl()) << ": " << qPrintable(url->getStatus(ModelSettings {}));
        }
        for (const QString& path : { QStringLiteral("/a.html"), QStringLiteral("/b.html"), QStringLiteral("/c.html"),
                 QStringLiteral("/ext.html") }) {
            const KstvUrl* url = record(path);
            ASSERT_NE(url, nullptr) << qPrintable(path);
            EXPECT_GE(url->occurrencesCount(), 1) << qPrintable(path);
        }
        const KstvUrl* external = record(QStringLiteral("/ext.html"));
        EXPECT_FALSE(external->isInternal());
    }

    TestHttpServer server;
    std::unique_ptr<CrawlEngine> engine;
};

} // namespace

// The engine drives a scan from its start to its one finish: every link found is requested once
// and answered, and the done count matches the collection.
TEST_F(CrawlEngineTest, CrawlsTheWholeSiteAndFinishesOnce)
{
    site.url = startUrl();
    hub->startScan();
    ASSERT_TRUE(waitForFinish()) << "run state " << qPrintable(scanRunStateName(hub->runState()));
    expectWholeSiteChecked();
    EXPECT_EQ(hub->getCount(), 5);
    // The back link from a.html is an occurrence of the start page, not a new record.
    EXPECT_GE(record(QStringLiteral("/index.html"))->occurrencesCount(), 1);
    const QStringList requests = server.requests();
    for (const QString& path : { QStringLiteral("/a.html"), QStringLiteral("/b.html"), QStringLiteral("/c.html") })
        EXPECT_EQ(requests.count(path), 1) << qPrintable(path);
    // Nothing keeps running once the scan is over.
    EXPECT_EQ(engine->finisher().watchedRequests(), 0);
    EXPECT_EQ(engine->scheduler().requestsInFlight(), 0);
}

// A pause cancels the requests in flight; continuing requests what they held again, and the scan
// still finishes once with each record counted once.
TEST_F(CrawlEngineTest, PauseAndContinueStillFinishesOnce)
{
    site.url = startUrl();
    hub->startScan();
    ASSERT_TRUE(
        TestSupport::waitUntil([this] { return hub->runState() == ScanRunState::Running; }, std::chrono::seconds(60)));
    ASSERT_GT(engine->scheduler().requestsInFlight(), 0);
    ASSERT_GT(engine->finisher().watchedRequests(), 0);
    hub->stop();
    ASSERT_EQ(hub->runState(), ScanRunState::Paused);
    EXPECT_EQ(engine->scheduler().requestsInFlight(), 0);
    EXPECT_EQ(engine->finisher().watchedRequests(), 0);
    hub->continueCrawl();
    ASSERT_TRUE(waitForFinish()) << "run state " << qPrintable(scanRunStateName(hub->runState()));
    expectWholeSiteChecked();
}

// Rechecking the bad records of a finished scan requests them again and finishes once more; the
// records that were good are left alone.
TEST_F(CrawlEngineTest, RecheckOfBadItemsRequestsTheMissingPageAgain)
{
    site.url = startUrl();
    hub->startScan();
    ASSERT_TRUE(waitForFinish());
    ASSERT_TRUE(record(QStringLiteral("/c.html"))->getStatus(ModelSettings {}).startsWith(QStringLiteral("404")));
    const int requestsBefore = int(server.requests().size());

    server.put(QStringLiteral("c.html"), "<html><body>Back</body></html>");
    engine->rechecks().reCheckBadItems();
    ASSERT_TRUE(waitForFinish()) << "run state " << qPrintable(scanRunStateName(hub->runState()));
    EXPECT_EQ(finishes(), 2);
    EXPECT_TRUE(record(QStringLiteral("/c.html"))->getStatus(ModelSettings {}).startsWith(QStringLiteral("200")));
    EXPECT_EQ(server.requests().mid(requestsBefore), QStringList { QStringLiteral("/c.html") });
    EXPECT_EQ(hub->progress().numberDone(), std::uint64_t(hub->getCount()));
}
