#include "CrawlFixture.h"

#include "crawl/ScanObserver.h"
#include "crawl/ScanSession.h"
#include "sites/ScanSettings.h"

// Saved scans are loaded into a session of their own, with no controller: it keeps the records,
// finds them by URL and lists them within the links limit of its settings.
TEST(ScanSession, HoldsAndListsRecordsWithoutAController)
{
    TestSupport::IsolatedHome home;
    ScanSettings settings;
    settings.linksLimit = 2;
    ScanObserver observer;
    ScanSession session(std::make_shared<const ScanSettings>(settings), observer);
    const CrawlLookup::Options options = session.links().lookupOptions(session.settings());
    const QStringList urls { QStringLiteral("http://example.test/"), QStringLiteral("http://example.test/a.html"),
        QStringLiteral("http://example.test/b.html") };
    QList<KstvUrl*> records;
    for (const QString& url : urls) {
        KstvUrl* record = session.links().createRecord();
        session.links().setLinkUrl(*record, url, false, options);
        session.add(record);
        records.append(record);
    }

    ASSERT_EQ(session.recordCount(), 2);
    EXPECT_EQ(session.urlAt(0), records[0]);
    EXPECT_EQ(session.urlAt(1), records[1]);
    EXPECT_EQ(session.urlAt(2), nullptr);
    EXPECT_EQ(session.list().getNumberVisible(), 2);
    // Beyond the limit a record is kept and found, only not listed.
    EXPECT_EQ(session.links().find(urls[2], nullptr, true, options), records[2]);
    EXPECT_EQ(session.progress().numberDone(), 0u);
    EXPECT_EQ(session.robotsReader(), nullptr);
}

// A paused and continued scan keeps what it gathered; a new scan starts from nothing: none of the
// old records can be found, and its counters, insecure list and trace are empty.
TEST_F(CrawlFixture, NewScanGetsAFreshSessionAndAPauseKeepsIt)
{
    TestHttpServer server;
    server.put(QStringLiteral("index.html"), "<html></html>");
    const QString start = server.host() + QStringLiteral("/index.html");
    ASSERT_TRUE(startAndWait(start));
    ASSERT_EQ(hub->runState(), ScanRunState::Running);

    const ScanSession* first = &hub->session();
    KstvUrl* found = hub->createUrl();
    const QString foundUrl = server.host() + QStringLiteral("/found.html");
    hub->links().setLinkUrl(*found, foundUrl, false, hub->lookupOptions());
    hub->add(found);
    hub->progress().setNumberDone(1);
    hub->state().insecureList.append({ { QStringLiteral("url"), foundUrl } });
    hub->diagnostic().addToTrace(QStringLiteral("first scan"));

    hub->go(); // Pause
    ASSERT_EQ(hub->runState(), ScanRunState::Paused);
    hub->go(); // Continue
    ASSERT_EQ(hub->runState(), ScanRunState::Running);
    EXPECT_EQ(&hub->session(), first);
    EXPECT_EQ(hub->getCount(), 2);
    EXPECT_EQ(hub->weHaveThisOneAlready(foundUrl, nullptr, true), found);
    EXPECT_EQ(hub->progress().numberDone(), 1u);
    EXPECT_EQ(hub->state().insecureList.size(), 1);

    ASSERT_TRUE(startAndWait(start));
    ASSERT_EQ(hub->runState(), ScanRunState::Running);
    ASSERT_EQ(hub->getCount(), 1);
    EXPECT_TRUE(hub->urlAt(0)->isStartingPoint());
    EXPECT_EQ(hub->weHaveThisOneAlready(foundUrl, nullptr, true), nullptr);
    EXPECT_EQ(hub->progress().numberDone(), 0u);
    EXPECT_TRUE(hub->state().insecureList.isEmpty());
    EXPECT_TRUE(hub->diagnostic().trace().isEmpty());
}
