#include "ModelTestSupport.h"

#include "model/KstvScanStore.h"

#include <gtest/gtest.h>

using ModelTest::FakeOwner;

// Records and occurrences keep their addresses while the scan grows, since they point at each
// other; clearing drops the whole graph.
TEST(KstvScanStore, PointersStayValidAsTheScanGrows)
{
    FakeOwner owner;
    KstvScanStore store;
    KstvUrl* home = store.createUrl();
    home->setLinkUrlTrimQuery(QStringLiteral("http://a.com/"), false);
    KstvLinkInstance* first = nullptr;
    for (int i = 0; i < 5000; ++i) {
        KstvUrl* page = store.createUrl();
        page->setLinkUrlTrimQuery(QStringLiteral("http://a.com/%1").arg(i), false);
        KstvLinkInstance* occurrence = store.addInstance(home, page, QStringLiteral("link"), {}, {}, {});
        if (!first)
            first = occurrence;
    }
    EXPECT_EQ(store.urlCount(), 5001u);
    EXPECT_EQ(store.instanceCount(), 5000u);
    EXPECT_EQ(store.urlAt(0), home);
    EXPECT_EQ(store.instanceAt(0), first);
    EXPECT_EQ(first->parent(), home);
    EXPECT_EQ(first->target()->getLinkUrl(), "http://a.com/0");
    EXPECT_EQ(home->outboundLinkCount(), 5000);
    store.clear();
    EXPECT_EQ(store.urlCount(), 0u);
    EXPECT_EQ(store.instanceCount(), 0u);

    // The store serves the next scan after a clear, lists and all.
    KstvUrl* again = store.createUrl();
    KstvUrl* target = store.createUrl();
    store.reserveOutbound(*again, 3);
    for (int i = 0; i < 3; ++i)
        store.addInstance(again, target, QStringLiteral("link %1").arg(i), {}, {}, {});
    ASSERT_EQ(target->getInboundInstances().size(), 3);
    EXPECT_EQ(target->getInboundInstances().last()->linkText(), "link 2");
    EXPECT_EQ(again->getOutboundInstances().first()->target(), target);
}

namespace {

class FakeRenderer final : public KstvUrlRenderer {
public:
    void stopLoading(KstvUrl* record) override { stopped.append(record); }
    QList<KstvUrl*> stopped;
};

}

// A renderer that took over a page is told to stop exactly once, and the body goes when asked.
TEST(KstvScanStore, RendererAndBodyOfARecord)
{
    FakeOwner owner;
    KstvUrl record;
    auto renderer = std::make_shared<FakeRenderer>();
    record.setWTG(renderer);
    record.clearWTG();
    record.clearWTG();
    EXPECT_EQ(renderer->stopped, QList<KstvUrl*> { &record });
    EXPECT_EQ(record.getWTG(), nullptr);

    EXPECT_FALSE(record.hasData());
    record.appendData(QByteArray("ab"));
    record.appendData(QByteArray("cd"));
    EXPECT_EQ(record.getData(), "abcd");
    record.clearData();
    EXPECT_FALSE(record.hasData());
    EXPECT_TRUE(record.getData().isNull());
}
