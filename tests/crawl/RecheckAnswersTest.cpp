#include "FixtureSite.h"

#include "crawl/KstvRechecker.h"
#include "model/ModelSettings.h"
#include "sites/ScanSettingsReader.h"

#include <algorithm>

// A page fixed on the server after the scan: a recheck of the bad records gives it its new answer,
// takes it off the bad list and lowers the bad count; while the recheck runs the count never rises
// above the number of records that are bad. A single recheck of the other one does the same.
TEST_F(FixtureSiteTest, RecheckOfAFixedPageLeavesTheBadList)
{
    page("/index.html",
        htmlPage(QStringLiteral("Home"),
            links({ QStringLiteral("fixed.html"), QStringLiteral("later.html"), QStringLiteral("ok.html") })));
    page("/ok.html", htmlPage(QStringLiteral("OK"), QString()));
    ASSERT_TRUE(crawl(QStringLiteral("/index.html")));
    KstvUrl* fixed = record(QStringLiteral("/fixed.html"));
    KstvUrl* later = record(QStringLiteral("/later.html"));
    ASSERT_TRUE(fixed->isInBadCollection());
    ASSERT_EQ(hub->progress().badCollectionCount(), 2);

    page("/fixed.html", htmlPage(QStringLiteral("Fixed"), QString()));
    engine->rechecks().reCheckBadItems();
    std::int32_t highest = 0;
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            highest = std::max(highest, hub->progress().badCollectionCount());
            return hub->runState() == ScanRunState::Finished;
        },
        30s));
    EXPECT_LE(highest, 2);
    EXPECT_TRUE(fixed->getStatus(ModelSettings {}).startsWith(QLatin1String("200")))
        << qPrintable(fixed->getStatus(ModelSettings {}));
    EXPECT_FALSE(fixed->isInBadCollection());
    EXPECT_TRUE(later->isInBadCollection());
    EXPECT_EQ(hub->progress().badCollectionCount(), 1);
    EXPECT_EQ(hub->getfirstBadItem(), later);

    // One record, outside the scan's machinery.
    page("/later.html", htmlPage(QStringLiteral("Later"), QString()));
    bool ended = false;
    KstvRechecker rechecker(later, {}, hub->settings(), hub.get());
    rechecker.setOnEnded([&](KstvRechecker*) { ended = true; });
    rechecker.go();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return ended; }, 30s));
    EXPECT_TRUE(later->getStatus(ModelSettings {}).startsWith(QLatin1String("200")))
        << qPrintable(later->getStatus(ModelSettings {}));
    EXPECT_FALSE(later->isInBadCollection());
    EXPECT_EQ(hub->progress().badCollectionCount(), 0);
    EXPECT_EQ(hub->getfirstBadItem(), nullptr);
}

// Like the crawl, a recheck requests web pages only: an ftp link chosen for a recheck is settled
// as "Not checked" without a request, whichever way it is rechecked.
TEST_F(FixtureSiteTest, RecheckRequestsWebPagesOnly)
{
    page("/index.html",
        htmlPage(QStringLiteral("Home"), links({ QStringLiteral("ftp://127.0.0.1:%1/file.zip").arg(server.port()) })));
    ASSERT_TRUE(crawl(QStringLiteral("/index.html")));
    KstvUrl* ftp = hub->urlAt(1);
    ASSERT_NE(ftp, nullptr);
    ASSERT_TRUE(ftp->getLinkUrl().startsWith(QLatin1String("ftp://")));
    const int before = int(server.requests().size());

    engine->rechecks().recheckMenuItem({ ftp });
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return !hub->isRecheckingChosen() && hub->state().numberOfThreadsDetached == 0; }, 30s));
    EXPECT_EQ(ftp->getStatus(ModelSettings {}), QStringLiteral("Not checked"));

    bool ended = false;
    KstvRechecker rechecker(ftp, {}, hub->settings());
    rechecker.setOnEnded([&](KstvRechecker*) { ended = true; });
    rechecker.go();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return ended; }, 30s));
    EXPECT_EQ(ftp->getStatus(ModelSettings {}), QStringLiteral("Not checked"));
    EXPECT_FALSE(rechecker.request().has_value());
    EXPECT_EQ(int(server.requests().size()), before);
}

// Records chosen in a finished scan are requested again while the scan stays finished: the Go
// button keeps its title, the page read again files none of its links, and the scan is not
// finished a second time (no second status stamp).
TEST_F(FixtureSiteTest, RecheckOfChosenRecordsKeepsTheScanFinished)
{
    page("/index.html", htmlPage(QStringLiteral("Home"), links({ QStringLiteral("gone.html") })));
    ASSERT_TRUE(crawl(QStringLiteral("/index.html")));
    KstvUrl* gone = record(QStringLiteral("/gone.html"));
    ASSERT_NE(gone, nullptr);
    ASSERT_TRUE(gone->isInBadCollection());
    const qsizetype stamps = site.stamps.size();

    page("/gone.html", htmlPage(QStringLiteral("Back"), links({ QStringLiteral("new.html") })));
    engine->rechecks().recheckMenuItem({ gone });
    EXPECT_EQ(hub->runState(), ScanRunState::RecheckingChosen);
    EXPECT_TRUE(hub->crawlFinished());
    EXPECT_EQ(hub->goAction(), GoAction::Start);
    ASSERT_TRUE(waitForFinish());
    EXPECT_TRUE(gone->getStatus(ModelSettings {}).startsWith(QLatin1String("200")))
        << qPrintable(gone->getStatus(ModelSettings {}));
    EXPECT_FALSE(gone->isInBadCollection());
    EXPECT_EQ(record(QStringLiteral("/new.html")), nullptr);
    EXPECT_EQ(server.requestCount("/new.html"), 0);
    EXPECT_EQ(site.stamps.size(), stamps);
}

// Records chosen while the scan is paused wait until it continues; then they are requested
// again and the scan still comes to its end.
TEST_F(FixtureSiteTest, RecheckChosenWhilePausedWaitsForContinue)
{
    ASSERT_TRUE(startScanWhileASlowPageIsOut());
    ASSERT_EQ(hub->runState(), ScanRunState::Running);
    hub->go(); // Pause
    ASSERT_EQ(hub->runState(), ScanRunState::Paused);

    KstvUrl* gone = record(QStringLiteral("/gone.html"));
    engine->rechecks().recheckMenuItem({ gone });
    settle(200);
    EXPECT_EQ(server.requestCount("/gone.html"), 1) << "nothing goes out while paused";
    EXPECT_EQ(hub->runState(), ScanRunState::Paused);

    hub->go(); // Continue
    ASSERT_TRUE(waitForFinish()) << "run state " << qPrintable(scanRunStateName(hub->runState()));
    EXPECT_EQ(server.requestCount("/gone.html"), 2);
    EXPECT_EQ(finishes(), 1);
    EXPECT_EQ(hub->progress().numberDone(), std::uint64_t(hub->getCount()));
}
