#include "CrawlFixture.h"

#include "crawl/HubPageProcessing.h"

namespace {

class HubPageProcessingTest : public CrawlFixture { };

} // namespace

// A meta refresh found while the page is processed goes through the retry queue: the count its
// fetch made is taken back and its request slot is given back once, by the fetch's own finish.
TEST_F(HubPageProcessingTest, MetaRefreshIsCountedOnceAndFreesItsSlotOnce)
{
    QList<KstvUrl*> retries;
    ScanState& state = hub->state();
    HubPageProcessing processing(*hub, [&](KstvUrl* record) {
        // What the scheduler's retry does before it sends the record again.
        state.numberOfThreadsDetached = std::max(0, state.numberOfThreadsDetached - 1);
        retries.append(record);
    });

    KstvUrl* page = hub->createUrl();
    page->setLinkUrlTrimQuery(QStringLiteral("http://site.test/"), false);
    page->setIsStartingPoint(true);
    page->setIsHTML(true);
    hub->add(page);
    state.numberOfThreadsDetached = 1;

    // The fetch's ending: counted done, then the page is processed, then its slot is given back.
    page->setStatusText(QStringLiteral("200 OK"));
    page->setData(R"(<html><head><meta http-equiv="refresh" content="0; url=/next"></head></html>)");
    hub->incNumberDone(page);
    ASSERT_EQ(hub->progress().numberDone(), 1u);
    processing.extractLinks(page);
    state.numberOfThreadsDetached = std::max(0, state.numberOfThreadsDetached - 1);
    // The page is parsed on a worker and filed on a later pass of the main loop.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return processing.pendingPages() == 0; }));

    EXPECT_EQ(retries, QList<KstvUrl*> { page });
    EXPECT_EQ(hub->progress().numberDone(), 0u);
    EXPECT_EQ(state.numberOfThreadsDetached, 0);
    EXPECT_EQ(page->getRedir(), QStringLiteral("http://site.test/next"));
}
