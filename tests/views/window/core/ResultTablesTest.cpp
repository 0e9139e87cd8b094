#include "../../inspectors/InspectorScan.h"

#include "lists/qbDataSource.h"
#include "model/KstvUrl.h"
#include "model/ModelSettings.h"
#include "views/window/core/InsecureContentRows.h"
#include "views/window/core/LiveViewRows.h"

#include <gtest/gtest.h>

namespace {

using Item = InsecureContentRows::Item;

QVariantMap entry(int type, const QString& url, const QStringList& offenders)
{
    return { { "type", type }, { "url", url }, { "array", offenders } };
}

// Each recorded type has its own explanation, word for word; other types have none.
TEST(InsecureContentRows, ExplanationPerType)
{
    const std::pair<int, const char*> cases[] = {
        { 0, "This page has link(s) to insecure internal page(s). Expand to see the link url(s)." },
        { 1, "This is a secure page that has mixed content (it has at least one resource with insecure url)" },
        { 2, "This URL redirects to an insecure internal page. Expand to see the redirect url." },
        { 3, "This page's canonical url is an insecure page.  Expand to see the canonical url." },
        { 4, "" },
        { 7, "" },
        { -1, "" },
    };
    for (const auto& [type, text] : cases) {
        EXPECT_EQ(InsecureContentRows::explanation(type), QString::fromUtf8(text)) << type;
        EXPECT_EQ(InsecureContentRows::cellText(Item::ofEntry(entry(type, "https://s.test/", {})), "comment"),
            QString::fromUtf8(text))
            << type;
    }
}

// An entry shows its page and explanation; an offending URL shows itself and no explanation;
// other columns and a missing page URL are empty; a missing "array" has no children.
TEST(InsecureContentRows, CellsAndChildren)
{
    const QVariantMap page = entry(0, "https://s.test/a", { "http://s.test/b", "http://s.test/c" });
    EXPECT_EQ(InsecureContentRows::cellText(Item::ofEntry(page), "linkurl"), "https://s.test/a");
    EXPECT_EQ(InsecureContentRows::cellText(Item::ofEntry(page), "status"), "");
    EXPECT_EQ(InsecureContentRows::offendingUrls(page), QStringList({ "http://s.test/b", "http://s.test/c" }));
    EXPECT_EQ(InsecureContentRows::cellText(Item::ofUrl("http://s.test/b"), "linkurl"), "http://s.test/b");
    EXPECT_EQ(InsecureContentRows::cellText(Item::ofUrl("http://s.test/b"), "comment"), "");
    const QVariantMap bare { { "type", 1 } };
    EXPECT_EQ(InsecureContentRows::cellText(Item::ofEntry(bare), "linkurl"), "");
    EXPECT_TRUE(InsecureContentRows::offendingUrls(bare).isEmpty());
}

// Copy takes exactly one selected row: a URL row as it is, an entry its page URL.
TEST(InsecureContentRows, CopyRules)
{
    const QVariantMap page = entry(2, "https://s.test/a", { "http://s.test/b" });
    EXPECT_EQ(InsecureContentRows::copyText({ Item::ofUrl("http://s.test/b") }), "http://s.test/b");
    EXPECT_EQ(InsecureContentRows::copyText({ Item::ofEntry(page) }), "https://s.test/a");
    EXPECT_EQ(InsecureContentRows::copyText({ Item::ofEntry(page), Item::ofUrl("http://s.test/b") }), "");
    EXPECT_EQ(InsecureContentRows::copyText({}), "");
    EXPECT_EQ(InsecureContentRows::copyText({ Item::ofEntry({ { "type", 0 } }) }), "");
}

// Off, the live view has no rows however many records the scan holds; on, one row per visible
// record, every row with its record's cells.
TEST(LiveViewRows, CountsVisibleRecordsWhileOn)
{
    InspectorScan scan;
    qbDataSource records;
    QList<KstvUrl*> made;
    for (int i = 0; i < 4; ++i) {
        KstvUrl* record = scan.page(QStringLiteral("https://s.test/%1").arg(i));
        record->setStatusText(QStringLiteral("200 OK"));
        records.add(record);
        made.append(record);
    }
    EXPECT_EQ(LiveViewRows::rowCount(false, records), 0);
    EXPECT_EQ(LiveViewRows::rowCount(true, records), 4);

    made[1]->setVisible(false);
    records.invalidateSortedAndFilteredArray();
    ASSERT_EQ(LiveViewRows::rowCount(true, records), 3);
    for (std::int64_t row = 0; row < 3; ++row)
        EXPECT_FALSE(LiveViewRows::cellText(records, row, "linkurl", ModelSettings {}).isEmpty()) << row;
    EXPECT_EQ(LiveViewRows::cellText(records, 1, "linkurl", ModelSettings {}), "https://s.test/2");
    EXPECT_EQ(LiveViewRows::cellText(records, 0, "status", ModelSettings {}), "200 OK");
    EXPECT_EQ(LiveViewRows::cellText(records, 3, "linkurl", ModelSettings {}), "");
}

// A header click sorts by its key; an empty key leaves the order alone.
TEST(LiveViewRows, SortByColumn)
{
    InspectorScan scan;
    qbDataSource records;
    for (const char* url : { "https://s.test/b", "https://s.test/c", "https://s.test/a" })
        records.add(scan.page(QString::fromLatin1(url)));
    EXPECT_FALSE(LiveViewRows::sortByColumn(records, "", true));
    EXPECT_EQ(LiveViewRows::cellText(records, 0, "linkurl", ModelSettings {}), "https://s.test/b");
    EXPECT_TRUE(LiveViewRows::sortByColumn(records, "linkurl", true));
    EXPECT_EQ(LiveViewRows::cellText(records, 0, "linkurl", ModelSettings {}), "https://s.test/a");
    EXPECT_TRUE(LiveViewRows::sortByColumn(records, "linkurl", false));
    EXPECT_EQ(LiveViewRows::cellText(records, 0, "linkurl", ModelSettings {}), "https://s.test/c");
}

// Visit opens a valid URL as it is and anything else in its percent-encoded form.
TEST(LiveViewRows, UrlToVisit)
{
    EXPECT_EQ(LiveViewRows::urlToVisit("https://s.test/a").toString(), "https://s.test/a");
    EXPECT_EQ(LiveViewRows::urlToVisit("https://s.test/a b").toEncoded(), "https://s.test/a%20b");
    EXPECT_FALSE(LiveViewRows::urlToVisit("").isValid());
}

}
