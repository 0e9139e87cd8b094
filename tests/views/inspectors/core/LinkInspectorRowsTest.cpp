/*
 * Checks the texts and row orders behind the link inspector without opening a window. Static
 * functions take a record or a link instance with a column key and return the cell text, the copy
 * text or a sort order. The redirect tests build a chain hop by hop, while the ordering tests
 * share a fixture with three inbound links. Row numbers in the expected orders are positions in
 * the target's inbound list, that is, the order in which the links were added.
 */
#include "../InspectorScan.h"

#include "model/KstvRedirectHop.h"
#include "views/inspectors/core/KstvCopyText.h"
#include "views/inspectors/core/KstvLinkInspectorRows.h"

#include <gtest/gtest.h>

namespace {

using Rows = KstvLinkInspectorRows;

// 301 then 302 then 200: one row per URL requested, each with the status it answered and why it
// moved on.
TEST(LinkInspectorRows, RedirectChainOfTwoHops)
{
    InspectorScan scan;
    KstvUrl* record = scan.page(QStringLiteral("http://example.test/old"));
    // The status belongs to the address being left, so row 1 pairs this hop's address with the
    // next hop's status.
    record->addRedirWithStatusReason(QStringLiteral("http://example.test/moved"),
        QStringLiteral("301 Moved Permanently"), KstvRedirectHop::HttpRedirect);
    record->addRedirWithStatusReason(
        QStringLiteral("http://example.test/new"), QStringLiteral("302 Found"), KstvRedirectHop::MetaRefresh);
    record->setStatusText(QStringLiteral("200 OK"));

    ASSERT_EQ(Rows::redirectRowCount(*record), 3);
    const QStringList columns = Rows::redirectColumns();
    QList<QStringList> shown;
    for (int row = 0; row < 3; ++row) {
        QStringList cells;
        for (const QString& column : columns)
            cells.append(Rows::redirectCell(*record, row, column));
        shown.append(cells);
    }
    EXPECT_EQ(shown.at(0), (QStringList { "http://example.test/old", "301 Moved Permanently", "http" }));
    EXPECT_EQ(shown.at(1), (QStringList { "http://example.test/moved", "302 Found", "html meta refresh" }));
    EXPECT_EQ(shown.at(2), (QStringList { "http://example.test/new", "200 OK", "" }));
    // Rows run from 0 to 2; one past the end gives an empty text instead of failing.
    EXPECT_EQ(Rows::redirectCell(*record, 3, QStringLiteral("url")), QString());
    EXPECT_EQ(Rows::reasonText(KstvRedirectHop::RefreshHeader), QStringLiteral("response header field"));

    // Lines are joined, not terminated: no break follows the last row, but its empty reason leaves
    // a closing tab.
    EXPECT_EQ(Rows::redirectChainCopyText(*record, columns),
        QStringLiteral("http://example.test/old\t301 Moved Permanently\thttp\n"
                       "http://example.test/moved\t302 Found\thtml meta refresh\n"
                       "http://example.test/new\t200 OK\t"));
}

// Without redirects there is one row: the link URL, its status and no reason.
TEST(LinkInspectorRows, UnredirectedRecordHasOneRow)
{
    InspectorScan scan;
    KstvUrl* record = scan.page(QStringLiteral("http://example.test/a"), {}, QStringLiteral("404 Not Found"));
    EXPECT_EQ(Rows::redirectRowCount(*record), 1);
    EXPECT_EQ(Rows::redirectChainCopyText(*record, Rows::redirectColumns()),
        QStringLiteral("http://example.test/a\t404 Not Found\t"));
}

// A crawled text with its own tabs and line breaks stays one field of one row in a copy.
TEST(LinkInspectorRows, CopiesEscapeTabsAndLineBreaks)
{
    // Each control character becomes a backslash and a letter, so the pair \r\n turns into four
    // visible characters.
    EXPECT_EQ(KstvCopyText::escapeField(QStringLiteral("two\tcolumns\nand\r\nlines")),
        QStringLiteral("two\\tcolumns\\nand\\r\\nlines"));
    EXPECT_EQ(KstvCopyText::escapeField(QStringLiteral("plain")), QStringLiteral("plain"));

    InspectorScan scan;
    KstvUrl* page = scan.page(QStringLiteral("http://example.test/p"), QStringLiteral("Title\twith tab"));
    KstvUrl* target = scan.page(QStringLiteral("http://example.test/t"));
    scan.link(page, target, QStringLiteral("Read\nmore"), QStringLiteral("nofollow"));
    // Copies row 0 only. The closing true puts the page's title in column "1" where its address
    // would otherwise stand.
    const QString copy = Rows::occurrencesCopyText(*target, { 0 }, { "1", "linktext", "nofollow" }, true);
    // The two real tabs separate three fields; the tab inside the title is escaped and cannot be
    // mistaken for one.
    EXPECT_EQ(copy, QStringLiteral("Title\\twith tab\tRead\\nmore\tYES"));
    EXPECT_EQ(copy.count(u'\n'), 0);
}

/// Three pages link to one target with different texts, titles and rels.
class OccurrenceOrderTest : public ::testing::Test {
protected:
    // Found order is c, a, b, as indexes 0, 1, 2. Titles run against the addresses and mix upper
    // and lower case, so each sort key gives a telling order.
    OccurrenceOrderTest()
    {
        target = scan.page(QStringLiteral("http://example.test/target"));
        KstvUrl* c = scan.page(QStringLiteral("http://example.test/c"), QStringLiteral("alpha"));
        KstvUrl* a = scan.page(QStringLiteral("http://example.test/a"), QStringLiteral("Charlie"));
        KstvUrl* b = scan.page(QStringLiteral("http://example.test/b"), QStringLiteral("bravo"));
        scan.link(c, target, QStringLiteral("zulu"), QStringLiteral("nofollow"));
        scan.link(a, target, QStringLiteral("Yankee"));
        scan.link(b, target, QStringLiteral("x-ray"), QStringLiteral("nofollow"));
    }
    InspectorScan scan;
    KstvUrl* target;
};

TEST_F(OccurrenceOrderTest, SortsByTheColumnsKey)
{
    struct Case {
        const char* key;
        bool ascending;
        bool titles;
        QList<int> expected;
    };
    // An empty or unknown key keeps found order. Link texts ignore case: x-ray, Yankee, zulu gives
    // 2, 1, 0, where a case-sensitive sort would put Yankee first. By address, a, b, c gives 1, 2,
    // 0; by title, alpha, bravo, Charlie gives 0, 2, 1. Descending nofollow is not the ascending
    // result reversed, since equal rows keep their order.
    const Case cases[] = {
        { "", true, false, { 0, 1, 2 } },
        { "unknown", true, false, { 0, 1, 2 } },
        { "linktext", true, false, { 2, 1, 0 } },
        { "linktext", false, false, { 0, 1, 2 } },
        { "appearson", true, false, { 1, 2, 0 } },
        { "appearson", true, true, { 0, 2, 1 } },
        // NO before YES, found order kept among equals.
        { "nofollow", true, false, { 1, 0, 2 } },
        { "nofollow", false, false, { 0, 2, 1 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Rows::occurrenceOrder(*target, QString::fromLatin1(c.key), c.ascending, c.titles), c.expected)
            << c.key << " ascending " << c.ascending << " titles " << c.titles;
}

TEST_F(OccurrenceOrderTest, CellsByColumn)
{
    // The first link added, from page c, with nofollow as its rel.
    const KstvLinkInstance& first = *target->getInboundInstances().at(0);
    EXPECT_EQ(Rows::occurrenceCell(first, QStringLiteral("1"), false), QStringLiteral("http://example.test/c"));
    EXPECT_EQ(Rows::occurrenceCell(first, QStringLiteral("1"), true), QStringLiteral("alpha"));
    EXPECT_EQ(Rows::occurrenceCell(first, QStringLiteral("nofollow"), false), QStringLiteral("YES"));
    EXPECT_EQ(Rows::occurrenceCell(first, QStringLiteral("noopener"), false), QStringLiteral("NO"));
    EXPECT_EQ(Rows::occurrenceCell(first, QStringLiteral("rel"), false), QStringLiteral("nofollow"));
    EXPECT_EQ(Rows::occurrenceCell(first, QStringLiteral("linktext"), false), QStringLiteral("zulu"));
    // An unknown key falls back to the link text here, although sorting by one leaves the order
    // alone.
    EXPECT_EQ(Rows::occurrenceCell(first, QStringLiteral("anything else"), false), QStringLiteral("zulu"));
}

} // namespace
