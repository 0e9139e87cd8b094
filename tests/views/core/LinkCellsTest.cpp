/*
 * Checks the text that table cells show for a link occurrence and the text that is put together
 * for the clipboard. The cell tests record pages in a scan fixture, link them, and ask for a cell
 * by its column identifier and view options. One test also sorts a flat view, to confirm that the
 * order follows the displayed text.
 */
#include "LinkScanFixture.h"

#include "model/KstvLinkInstance.h"
#include "views/core/ClipboardText.h"
#include "views/core/FlatRows.h"
#include "views/core/LinkCells.h"

#include <gtest/gtest.h>

// The flat view's page column shows titles when the preference says so, and sorts by what it shows.
TEST(LinkCells, PageColumnShowsTitlesWhenAsked)
{
    LinkScanFixture scan;
    KstvUrl* zulu = scan.record(QStringLiteral("http://e.com/a"), QStringLiteral("200 OK"));
    zulu->setLinkPageTitle(QStringLiteral("Zulu"));
    KstvUrl* alpha = scan.record(QStringLiteral("http://e.com/b"), QStringLiteral("200 OK"));
    alpha->setLinkPageTitle(QStringLiteral("alpha"));
    KstvUrl* target = scan.record(QStringLiteral("http://e.com/t"), QStringLiteral("200 OK"));
    KstvLinkInstance* fromZulu = scan.link(zulu, target);
    scan.link(alpha, target);

    // With default options the same cell shows the page's address, which gives the baseline for
    // the title shown below.
    EXPECT_EQ(LinkCells::occurrenceText(*fromZulu, QStringLiteral("onpageurl"), {}), QStringLiteral("http://e.com/a"));
    const LinkViewOptions titles { true, true, 0, ModelSettings {} };
    EXPECT_EQ(LinkCells::occurrenceText(*fromZulu, QStringLiteral("onpageurl"), titles), QStringLiteral("Zulu"));

    ScanStoreOccurrences occurrences = scan.occurrences();
    FlatRows rows;
    rows.setOptions(titles);
    rows.setSource(&occurrences);
    rows.sortBy({ QStringLiteral("onPageUrl"), true });
    // Sorting by address would put /a, the "Zulu" page, first. A case-sensitive title sort would
    // do the same, as "Z" precedes "a" in character order. Having alpha first therefore needs
    // titles compared without regard to case.
    EXPECT_EQ(rows.rowAt(0)->parent(), alpha);
}

// Sizes show only for good targets of at least a thousandth of a kilobyte; the depth is the page's.
TEST(LinkCells, SizeAndDepthCells)
{
    struct SizeCase {
        const char* status;
        qint64 bytes;
        const char* shown;
    };
    // 2048 bytes divided by 1024 gives "2kb", while 500 stays in bytes. The last two rows repeat
    // 2048 with a status that is not good, so their empty cell is due to the status and not the
    // size.
    const SizeCase cases[] = {
        { "200 OK", 2048, "2kb" },
        { "200 OK", 500, "500b" },
        { "200 OK", 0, "" },
        { "404 Not Found", 2048, "" },
        { "Not checked", 2048, "" },
    };
    for (const SizeCase& test : cases) {
        // A new fixture for each case keeps the records of one case, which reuse the same
        // addresses, from affecting the next.
        LinkScanFixture scan;
        KstvUrl* page = scan.record(QStringLiteral("http://e.com/deep"), QStringLiteral("200 OK"));
        page->setDistanceFromHome(3);
        KstvUrl* target = scan.record(QStringLiteral("http://e.com/file"), QString::fromUtf8(test.status));
        // The target's depth differs from the page's 3, so a cell that read the wrong end of the
        // link would show 4.
        target->setDistanceFromHome(4);
        target->setFileSize(test.bytes);
        KstvLinkInstance* occurrence = scan.link(page, target);
        EXPECT_EQ(LinkCells::occurrenceText(*occurrence, QStringLiteral("filesize"), {}), QString::fromUtf8(test.shown))
            << test.status << " " << test.bytes;
        EXPECT_EQ(LinkCells::occurrenceText(*occurrence, QStringLiteral("distance"), {}), QStringLiteral("3"));
    }
}

// Crawled texts come back as they were found; a view shows them as text, never as markup.
TEST(LinkCells, CrawledTextsAreReturnedAsFound)
{
    LinkScanFixture scan;
    KstvUrl* page = scan.record(QStringLiteral("http://e.com/"), QStringLiteral("200 OK"));
    KstvUrl* target = scan.record(QStringLiteral("http://e.com/x"), QStringLiteral("200 OK"));
    // Tags, an ampersand and quotes are the characters that escaping or stripping would alter, so
    // an unchanged result shows that neither took place.
    KstvLinkInstance* occurrence = scan.link(page, target, QStringLiteral("<b>bold</b> & \"more\""));
    EXPECT_EQ(LinkCells::occurrenceText(*occurrence, QStringLiteral("linktext"), {}),
        QStringLiteral("<b>bold</b> & \"more\""));
}

// A single item gets no line break, so it can be pasted as it is. With several items the last one
// ends in a line break too, and an empty list gives an empty string.
TEST(ClipboardText, OneItemBareSeveralEachOnALine)
{
    EXPECT_EQ(ClipboardText::join({ QStringLiteral("http://e.com/a") }), QStringLiteral("http://e.com/a"));
    EXPECT_EQ(ClipboardText::join({ QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") }),
        QStringLiteral("a\nb\nc\n"));
    EXPECT_EQ(ClipboardText::join({}), QString());
}
