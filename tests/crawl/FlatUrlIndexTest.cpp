#include "crawl/FlatUrlIndex.h"
#include "model/KstvUrl.h"

#include <gtest/gtest.h>

#include <deque>

// Every key stays findable, with its own record, while the table grows many times over, and
// keys never stored (including ones that differ only at the end or in length) find nothing.
TEST(FlatUrlIndex, FindsEveryKeyAcrossGrowth)
{
    std::deque<KstvUrl> records(20000);
    FlatUrlIndex index;
    for (std::size_t i = 0; i < records.size(); ++i)
        ASSERT_TRUE(index.insertOrAssign(QStringLiteral("http://site.test/p/%1.html").arg(i), &records[i]));
    EXPECT_EQ(index.size(), records.size());
    for (std::size_t i = 0; i < records.size(); ++i)
        ASSERT_EQ(index.find(QStringLiteral("http://site.test/p/%1.html").arg(i)), &records[i]) << i;

    for (const QString& missing : { QStringLiteral("http://site.test/p/20000.html"),
             QStringLiteral("http://site.test/p/1.htm"), QStringLiteral("http://site.test/p/1.html/"),
             QStringLiteral("HTTP://site.test/p/1.html"), QString(), QStringLiteral("") })
        EXPECT_EQ(index.find(missing), nullptr) << qPrintable(missing);
}

// An equal key replaces the record without adding an entry; a null record is refused; a view into
// a longer text finds the key it spells.
TEST(FlatUrlIndex, ReplacesRefusesAndFindsByView)
{
    KstvUrl first;
    KstvUrl second;
    FlatUrlIndex index;
    EXPECT_TRUE(index.insertOrAssign(QStringLiteral("http://a.test/x"), &first));
    EXPECT_TRUE(index.insertOrAssign(QStringLiteral("http://a.test/x"), &second));
    EXPECT_FALSE(index.insertOrAssign(QStringLiteral("http://a.test/y"), nullptr));
    EXPECT_EQ(index.size(), 1u);
    EXPECT_EQ(index.find(QStringLiteral("http://a.test/x")), &second);
    EXPECT_EQ(index.find(QStringLiteral("http://a.test/y")), nullptr);

    const QString longer = QStringLiteral("http://a.test/x#top");
    EXPECT_EQ(index.find(QStringView(longer).left(15)), &second);

    index.clear();
    EXPECT_EQ(index.size(), 0u);
    EXPECT_EQ(index.find(QStringLiteral("http://a.test/x")), nullptr);
    EXPECT_TRUE(index.insertOrAssign(QStringLiteral("http://a.test/x"), &first));
    EXPECT_EQ(index.find(QStringLiteral("http://a.test/x")), &first);
}

// The index keeps the characters of a key it was given: neither a later change to the caller's
// text nor the end of borrowed characters changes what it finds.
TEST(FlatUrlIndex, KeysOutliveTheCallersText)
{
    KstvUrl shared;
    KstvUrl borrowed;
    FlatUrlIndex index;

    QString text = QStringLiteral("http://a.test/shared");
    text.detach();
    index.insertOrAssign(text, &shared);
    text[7] = u'b';

    {
        std::u16string buffer = u"http://a.test/borrowed";
        index.insertOrAssign(
            QString::fromRawData(reinterpret_cast<const QChar*>(buffer.data()), qsizetype(buffer.size())), &borrowed);
        buffer.assign(buffer.size(), u'x');
    }

    EXPECT_EQ(index.find(QStringLiteral("http://a.test/shared")), &shared);
    EXPECT_EQ(index.find(QStringLiteral("http://b.test/shared")), nullptr);
    EXPECT_EQ(index.find(QStringLiteral("http://a.test/borrowed")), &borrowed);
}

// A hash made ahead (on a parsing thread) finds its key; one made under another seed is made
// again rather than trusted.
TEST(FlatUrlIndex, FindsByAHashMadeAhead)
{
    KstvUrl record;
    FlatUrlIndex index;
    const QString key = QStringLiteral("http://a.test/x");
    ASSERT_TRUE(index.insertOrAssign(key, &record));
    const std::size_t seed = FlatUrlIndex::currentSeed();
    EXPECT_EQ(index.find(key, FlatUrlIndex::hashOf(key, seed), seed), &record);
    EXPECT_EQ(index.find(key, FlatUrlIndex::hashOf(key, seed + 1), seed + 1), &record);
    EXPECT_EQ(index.find(QStringLiteral("http://a.test/y"), FlatUrlIndex::hashOf(key, seed), seed), nullptr);
}
