#include "FixtureSite.h"

#include "crawl/KstvRechecker.h"
#include "sites/ScanSettingsReader.h"

#include <algorithm>

// A page fixed on the server after the scan: a recheck of the bad records gives it its new answer,
// takes it off the bad list and lowers the bad count; while the recheck runs the count never rises
// above the number of records that are bad. A single recheck of the other one does the same.
TEST_F(FixtureSiteTest, RecheckOfAFixedPageLeavesTheBadList)
{
    page("/index.html", htmlPage(QStringLiteral("Home"), links({ QStringLiteral("fixed.html"), QStringLiteral("later.html"), QStringLiteral("ok.html") })));
    page("/ok.html", htmlPage(QStringLiteral("OK"), QString()));
    ASSERT_TRUE(crawl(QStringLiteral("/index.html")));
    KstvUrl* fixed = record(QStringLiteral("/fixed.html"));
    KstvUrl* later = record(QStringLiteral("/later.html"));
    ASSERT_TRUE(fixed->isInBadCollection());
    ASSERT_EQ(hub->progress().badCollectionCount(), 2);

    page("/fixed.html", htmlPage(QStringLiteral("Fixed"), QString()));
    engine->rechecks().reCheckBadItems();
    std::int32_t highest = 0;
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        highest = std::max(highest, hub->progress().badCollectionCount());
        return hub->runState() == ScanRunState::Finished;
    }, 30s));
    EXPECT_LE(highest, 2);
    EXPECT_TRUE(fixed->getStatus().startsWith(QLatin1String("200"))) << qPrintable(fixed->getStatus());
    EXPECT_FALSE(fixed->isInBadCollection());
    EXPECT_TRUE(later->isInBadCollection());
    EXPECT_EQ(hub->progress().badCollectionCount(), 1);
    EXPECT_EQ(hub->getfirstBadItem(), later);

    // One record, outside the scan's machinery.
    page("/later.html", htmlPage(QStringLiteral("Later"), QString()));
    bool ended = false;
    KstvRechecker rechecker(later, {}, ScanSettingsReader::readForRecheck(*defaults));
    rechecker.setOnEnded([&](KstvRechecker*) { ended = true; });
    rechecker.go();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return ended; }, 30s));
    EXPECT_TRUE(later->getStatus().startsWith(QLatin1String("200"))) << qPrintable(later->getStatus());
    EXPECT_FALSE(later->isInBadCollection());
    EXPECT_EQ(hub->progress().badCollectionCount(), 0);
    EXPECT_EQ(hub->getfirstBadItem(), nullptr);
}

// Like the crawl, a recheck requests web pages only: an ftp link chosen for a recheck is settled
// as "Not checked" without a request, whichever way it is rechecked.
TEST_F(FixtureSiteTest, RecheckRequestsWebPagesOnly)
{
    page("/index.html", htmlPage(QStringLiteral("Home"), links({ QStringLiteral("ftp://127.0.0.1:%1/file.zip").arg(server.port()) })));
    ASSERT_TRUE(crawl(QStringLiteral("/index.html")));
    KstvUrl* ftp = hub->urlAt(1);
    ASSERT_NE(ftp, nullptr);
    ASSERT_TRUE(ftp->getLinkUrl().startsWith(QLatin1String("ftp://")));
    const int before = int(server.requests().size());

    engine->rechecks().recheckMenuItem({ ftp });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !hub->state().rechecking && hub->state().numberOfThreadsDetached == 0; }, 30s));
    EXPECT_EQ(ftp->getStatus(), QStringLiteral("Not checked"));

    bool ended = false;
    KstvRechecker rechecker(ftp, {}, ScanSettingsReader::readForRecheck(*defaults));
    rechecker.setOnEnded([&](KstvRechecker*) { ended = true; });
    rechecker.go();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return ended; }, 30s));
    EXPECT_EQ(ftp->getStatus(), QStringLiteral("Not checked"));
    EXPECT_FALSE(rechecker.request().has_value());
    EXPECT_EQ(int(server.requests().size()), before);
}
