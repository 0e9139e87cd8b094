#include "viz/RecordDotSitemapPages.h"
#include "viz/DotSitemapWriter.h"

#include "model/KstvScanStore.h"
#include "model/KstvUrl.h"

#include <gtest/gtest.h>

namespace {

KstvUrl* record(KstvScanStore& store, const char* url, int depth)
{
    KstvUrl* page = store.createUrl();
    page->setLinkUrlTrimQuery(QString::fromUtf8(url), false);
    page->setActualLinkUrl();
    page->setDistanceFromHome(depth);
    return page;
}

} // namespace

// A scan's records give the graph of the chosen page set: links in page order, one edge per
// occurrence, and only to records of the set, not to a record outside it under the same URL.
TEST(RecordDotSitemapPages, GivesTheLinksBetweenRecordsOfTheSet)
{
    KstvScanStore store;
    KstvUrl* home = record(store, "https://example.com/", 0);
    KstvUrl* about = record(store, "https://example.com/about", 1);
    KstvUrl* left = record(store, "https://example.com/noindex", 1);
    KstvUrl* twin = record(store, "https://example.com/about", 1);
    store.addInstance(home, about, QStringLiteral("About"), {}, {}, {});
    store.addInstance(home, left, QStringLiteral("Hidden"), {}, {}, {});
    store.addInstance(home, twin, QStringLiteral("Twin"), {}, {}, {});
    store.addInstance(home, about, QStringLiteral("About again"), {}, {}, {});
    store.addInstance(about, home, QStringLiteral("Home"), {}, {}, {});

    const RecordDotSitemapPages pages({ home, about });
    ASSERT_EQ(pages.pageCount(), 2);
    EXPECT_EQ(pages.url(1), QStringLiteral("https://example.com/about"));
    EXPECT_EQ(pages.depth(1), 1);
    EXPECT_EQ(pages.linkTargets(0), QList<int>({ 1, 1 }));
    EXPECT_EQ(DotSitemapWriter::write(pages, {}),
        QStringLiteral("digraph \"https://example.com/\" {\r"
                       "\"https://example.com/\" -> \"/about\";\r"
                       "\"https://example.com/\" -> \"/about\";\r"
                       "\"/about\" -> \"https://example.com/\";\r"
                       "}"));
}
