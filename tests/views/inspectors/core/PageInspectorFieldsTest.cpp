/*
 * Checks how a crawled page's record becomes the texts and flags that the page inspector shows.
 * The page tests fill a record made by an InspectorScan, pass it with default settings to
 * Fields::of and compare the results exactly, so a change of unit, precision or spacing fails
 * here. The meta tag test needs no scan, as metaTagCell works from one tag and a column
 * identifier.
 */
#include "../InspectorScan.h"

#include "model/KstvMetaTag.h"
#include "model/ModelSettings.h"
#include "views/inspectors/core/KstvPageInspectorFields.h"

#include <gtest/gtest.h>

namespace {

using Fields = KstvPageInspectorFields;

TEST(PageInspectorFields, FactsOfACrawledPage)
{
    InspectorScan scan;
    KstvUrl* page = scan.page(QStringLiteral("https://example.test/page"), QStringLiteral("A page"));
    page->setFileSize(2048);
    page->setDistanceFromHome(2);
    page->setResponseTimeInterval(0.25);
    page->setLoadTimeInterval(1.5);
    page->setHeadings({ QStringLiteral("\nH1 heading"), QStringLiteral("\tH2 heading\n") });
    page->setMetaData(QList<KstvMetaTag> { { QStringLiteral("description"), {}, {}, QStringLiteral("About it") } });
    page->setWordCount(321);
    // As the parser marks a head with <meta name="robots" content="noindex, nofollow">.
    page->setHeadContainsNoIndex(true);
    page->setHeadContainsNoFollow(true);

    const Fields f = Fields::of(*page, ModelSettings {});
    EXPECT_EQ(f.url, QStringLiteral("https://example.test/page"));
    EXPECT_EQ(f.title, QStringLiteral("A page"));
    EXPECT_EQ(f.distance, QStringLiteral("2"));
    EXPECT_EQ(f.fileSize, QStringLiteral("2048 bytes"));
    // Times have four decimals, padded with zeros: 0.25 reads 0.2500.
    EXPECT_EQ(f.responseTime, QStringLiteral("0.2500 seconds"));
    EXPECT_EQ(f.downloadTime, QStringLiteral("1.5000 seconds"));
    // The headings are joined with a line feed and only the ends of the whole text are trimmed:
    // the first line feed and the last one go, but the tab before H2 stays because it is now
    // inside the text.
    EXPECT_EQ(f.headings, QStringLiteral("H1 heading\n\tH2 heading"));
    EXPECT_EQ(f.description, QStringLiteral("About it"));
    EXPECT_EQ(f.wordCount, QStringLiteral("321"));
    EXPECT_TRUE(f.noindex);
    EXPECT_TRUE(f.nofollow);
    EXPECT_EQ(Fields::windowTitle(*page), QStringLiteral("A page"));

    // The fields hold what the page said when they were built, so they are built again after the
    // change. Clearing nofollow must leave noindex set.
    page->setHeadContainsNoFollow(false);
    EXPECT_TRUE(Fields::of(*page, ModelSettings {}).noindex);
    EXPECT_FALSE(Fields::of(*page, ModelSettings {}).nofollow);
}

// Nothing measured: empty fields, not 0 or -1; no title: the window is the "Page Inspector".
TEST(PageInspectorFields, UnmeasuredFactsAreEmpty)
{
    InspectorScan scan;
    KstvUrl* page = scan.page(QStringLiteral("https://example.test/bare"));
    const Fields f = Fields::of(*page, ModelSettings {});
    EXPECT_EQ(f.title, QString());
    EXPECT_EQ(f.responseTime, QString());
    EXPECT_EQ(f.downloadTime, QString());
    EXPECT_EQ(f.wordCount, QString());
    EXPECT_EQ(f.images, QString());
    EXPECT_EQ(f.headings, QString());
    EXPECT_FALSE(f.noindex);
    EXPECT_FALSE(f.nofollow);
    EXPECT_EQ(Fields::windowTitle(*page), QStringLiteral("Page Inspector"));
}

// The name column shows the tag's identifying attribute: name first, then property, then itemprop.
TEST(PageInspectorFields, MetaTagNameColumn)
{
    struct Case {
        KstvMetaTag tag;
        const char* name;
    };
    // Tag values are in the order name, property, itemprop, content. The second tag has both name
    // and property, and name wins; the last has only content, so its name cell is empty.
    const Case cases[] = {
        { { {}, QStringLiteral("og:title"), {}, QStringLiteral("T") }, "property=\"og:title\"" },
        { { QStringLiteral("twitter:card"), QStringLiteral("og:type"), {}, QStringLiteral("x") },
            "name=\"twitter:card\"" },
        { { {}, {}, QStringLiteral("image"), QStringLiteral("x") }, "itemprop=\"image\"" },
        { { {}, {}, {}, QStringLiteral("x") }, "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Fields::metaTagCell(c.tag, QStringLiteral("name")), QString::fromLatin1(c.name));
    EXPECT_EQ(Fields::metaTagCell(cases[0].tag, QStringLiteral("content")), QStringLiteral("T"));
    // An unknown column identifier gives an empty cell.
    EXPECT_EQ(Fields::metaTagCell(cases[0].tag, QStringLiteral("other")), QString());
}

} // namespace
