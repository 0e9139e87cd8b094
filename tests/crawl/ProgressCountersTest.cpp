#include "CrawlFixture.h"

#include "crawl/ProgressCounters.h"

// numberDone never passes the collection size; the progress display changes only per whole
// percent and always at the end; the links-checked text uses the exact words.
TEST_F(CrawlFixture, ProgressCounts)
{
    std::vector<KstvUrl*> records;
    for (int i = 0; i < 250; ++i) {
        KstvUrl* record = hub->createUrl();
        record->setStatusText(QStringLiteral("200 OK"));
        hub->add(record);
        records.push_back(record);
    }
    for (KstvUrl* record : records)
        hub->incNumberDone(record);
    hub->incNumberDone(records.front());
    hub->incNumberDone(records.front());
    EXPECT_EQ(hub->progress().numberDone(), 250u);

    // 250 records: one display per whole percent (0..100), none repeated, then once more for
    // each further call at 250 of 250.
    ASSERT_EQ(observer.progress.size(), 101 + 2);
    EXPECT_EQ(observer.progress[1], (QPair<std::int64_t, std::int64_t>(250, 3)));
    EXPECT_EQ(observer.progress[100], (QPair<std::int64_t, std::int64_t>(250, 250)));
    EXPECT_EQ(observer.linksChecked.last(), QStringLiteral("250 of 250 links checked"));
    EXPECT_EQ(ProgressCounters::linksCheckedText(0, 0), QStringLiteral("0 of 0 links checked"));

    // The dock icon moves through at most 11 steps.
    EXPECT_LE(observer.dockSteps.size(), 11);
}

// Bad and dubious records are counted as they are settled.
TEST_F(CrawlFixture, ProgressCountsBadRecords)
{
    KstvUrl* bad = hub->createUrl();
    bad->setStatusText(QStringLiteral("404 Not Found"));
    KstvUrl* good = hub->createUrl();
    good->setStatusText(QStringLiteral("200 OK"));
    hub->add(bad);
    hub->add(good);
    hub->incNumberDone(bad);
    hub->incNumberDone(good);
    EXPECT_EQ(hub->progress().badCollectionCount(), 1);
    EXPECT_TRUE(bad->isInBadCollection());
    EXPECT_EQ(hub->countBadCollection(), 1);
    EXPECT_EQ(hub->getfirstBadItem(), bad);
}

// The info lines of the count fields.
TEST(ProgressCounters, InfoTexts)
{
    EXPECT_EQ(ProgressCounters::sitemapInfoText(0, 0), QString());
    EXPECT_EQ(ProgressCounters::sitemapInfoText(2, 0), QStringLiteral("2 excluded due to canonical"));
    EXPECT_EQ(ProgressCounters::sitemapInfoText(0, 3), QStringLiteral("3 excluded due to robots noindex"));
    EXPECT_EQ(ProgressCounters::sitemapInfoText(2, 3),
        QStringLiteral("2 excluded due to canonical, 3 excluded due to robots noindex"));
    EXPECT_EQ(ProgressCounters::pageSearchInfoText(true, 1, { QStringLiteral("a"), QStringLiteral("b") }, QString()),
        QStringLiteral("Showing pages that don't contain 'a OR b'"));
    EXPECT_EQ(ProgressCounters::pageSearchInfoText(false, 2, {}, QStringLiteral("x\ny")),
        QStringLiteral("Showing pages that match 'x\\ny'"));
}

// The sitemap info line: its button shows only when pages were left out; a page search shows
// its terms instead.
TEST_F(CrawlFixture, CountFieldsInfoLine)
{
    hub->publisher().updateV7CountFields();
    EXPECT_EQ(observer.sitemapInfo, QString());
    EXPECT_FALSE(observer.sitemapButtonShown);

    hub->setActionWhenFinished(FinishAction::PageSearch);
    hub->state().searchTerms = { QStringLiteral("a"), QStringLiteral("b") };
    form().setItems(QStringLiteral("multipleSearchTerms"),
        { QStringLiteral("one"), QStringLiteral("any"), QStringLiteral("regex") });
    form().selectItemAtIndex(QStringLiteral("multipleSearchTerms"), 1);
    form().setOn(QStringLiteral("reverseSearch"), true);
    hub->readSettings();
    hub->publisher().updateV7CountFields();
    EXPECT_EQ(observer.sitemapInfo, QStringLiteral("Showing pages that don't contain 'a OR b'"));
}
