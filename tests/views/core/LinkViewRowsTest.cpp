#include "LinkScanFixture.h"

#include "model/KstvLinkInstance.h"
#include "views/core/ByLinkRows.h"
#include "views/core/ByPageRows.h"
#include "views/core/ByStatusGroups.h"
#include "views/core/FlatRows.h"
#include "views/core/RankedSort.h"

#include <gtest/gtest.h>

namespace {

QStringList linkTexts(const FlatRows& rows)
{
    QStringList texts;
    for (std::size_t i = 0; i < rows.rowCount(); ++i)
        texts.append(rows.rowAt(i)->linkText());
    return texts;
}

QStringList urls(const ByLinkRows& rows)
{
    QStringList texts;
    for (std::size_t i = 0; i < rows.rowCount(); ++i)
        texts.append(rows.rowAt(i)->getLinkUrl());
    return texts;
}

QStringList childTexts(std::span<KstvLinkInstance* const> children)
{
    QStringList texts;
    for (const KstvLinkInstance* child : children)
        texts.append(child->linkText());
    return texts;
}

/// Home links to a good page and a missing one; the good page links to the missing one too.
struct SmallSite {
    LinkScanFixture scan;
    KstvUrl* home = scan.record(QStringLiteral("http://e.com/"), QStringLiteral("200 OK"));
    KstvUrl* about = scan.record(QStringLiteral("http://e.com/about"), QStringLiteral("200 OK"));
    KstvUrl* missing = scan.record(QStringLiteral("http://e.com/missing"), QStringLiteral("404 Not Found"));
    KstvLinkInstance* homeToAbout = scan.link(home, about, QStringLiteral("About us"));
    KstvLinkInstance* homeToMissing = scan.link(home, missing, QStringLiteral("Spring sale"));
    KstvLinkInstance* aboutToMissing = scan.link(about, missing, QStringLiteral("Archive"));
    ScanStoreOccurrences occurrences = scan.occurrences();
};

}

// A search that only a link's text matches lists that link in the flat and by-status views, while
// the by-link view (record form) lists nothing, and so does the by-page view, whose pages follow
// the records the by-link view would list; each view keeps its own rows, whatever the others were
// asked.
TEST(LinkViewRows, EachViewFiltersIntoItsOwnRows)
{
    SmallSite site;
    const LinkFilter springSearch { QStringLiteral("SPRING"), 0, false, ModelSettings {} };

    ByLinkRows byLink;
    byLink.setRecords(site.scan.records);
    ByPageRows byPage;
    byPage.setPages({ site.home, site.about });
    ByStatusGroups byStatus;
    byStatus.setSource(&site.occurrences);
    FlatRows flat;
    flat.setSource(&site.occurrences);

    byLink.filter(springSearch);
    flat.filter(springSearch);
    byStatus.filter(springSearch);
    byPage.filter(springSearch);
    // The by-link view filtered last, with another text: the others keep their rows.
    byLink.filter({ QStringLiteral("about"), 0, false, ModelSettings {} });

    EXPECT_EQ(urls(byLink), QStringList { QStringLiteral("http://e.com/about") });
    EXPECT_EQ(linkTexts(flat), QStringList { QStringLiteral("Spring sale") });
    ASSERT_EQ(byStatus.groupCount(), 1U);
    EXPECT_EQ(byStatus.groupStatus(0), QStringLiteral("404 Not Found"));
    ASSERT_EQ(byStatus.childCount(0), 1U);
    EXPECT_EQ(byStatus.child(0, 0), site.homeToMissing);
    EXPECT_EQ(byPage.rowCount(), 0U);
}

// The by-page view lists a page when one of its links leads to a record the filter keeps in record
// form; under it, the links that pass in occurrence form.
TEST(LinkViewRows, ByPageListsPagesByTheirTargetsRecords)
{
    struct Case {
        const char* what;
        LinkFilter filter;
        // Each listed page's URL with the texts of the links shown under it.
        QList<QPair<QString, QStringList>> rows;
    };
    const QString home = QStringLiteral("http://e.com/");
    const QString about = QStringLiteral("http://e.com/about");
    const QStringList spring { QStringLiteral("Spring sale") };
    const QStringList archive { QStringLiteral("Archive") };
    const Case cases[] = {
        { "no filter", {},
            { { home, { QStringLiteral("About us"), QStringLiteral("Spring sale") } }, { about, archive } } },
        { "only a link text matches", { QStringLiteral("spring"), 0, false, ModelSettings {} }, {} },
        // The about page's own URL matches its link in occurrence form, but its link leads to a
        // record the search does not keep.
        { "a target URL matches", { QStringLiteral("ABOUT"), 0, false, ModelSettings {} },
            { { home, { QStringLiteral("About us") } } } },
        { "a status matches", { QStringLiteral("404"), 0, false, ModelSettings {} },
            { { home, spring }, { about, archive } } },
        { "bad only", { QString(), 0, true, ModelSettings {} }, { { home, spring }, { about, archive } } },
        { "a tag no target meets", { QString(), int(LinkFilterTag::ExternalOnly), false, ModelSettings {} }, {} },
    };
    for (const Case& c : cases) {
        SmallSite site;
        ByPageRows byPage;
        byPage.setPages({ site.home, site.about });
        byPage.filter(c.filter);
        QList<QPair<QString, QStringList>> rows;
        for (std::size_t row = 0; row < byPage.rowCount(); ++row)
            rows.append({ byPage.pageAt(row)->getLinkUrl(), childTexts(byPage.children(row)) });
        EXPECT_EQ(rows, c.rows) << c.what;
    }
}

// Bad-only: the by-link view reads the stored bad flag, so a record marked fixed leaves the list at
// the next filter; a page whose links are all good leaves the by-page view and comes back.
TEST(LinkViewRows, BadOnlyNarrowsEveryViewAndFollowsMarkAsFixed)
{
    SmallSite site;
    const LinkFilter bad { QString(), 0, true, ModelSettings {} };
    ByLinkRows byLink;
    byLink.setRecords(site.scan.records);
    byLink.filter(bad);
    EXPECT_EQ(urls(byLink), QStringList { QStringLiteral("http://e.com/missing") });

    ByPageRows byPage;
    byPage.setPages({ site.home, site.about });
    byPage.filter(bad);
    ASSERT_EQ(byPage.rowCount(), 2U);
    EXPECT_EQ(childTexts(byPage.children(0)), QStringList { QStringLiteral("Spring sale") });

    site.missing->setStatusText(QStringLiteral("200 user marked fixed"));
    site.missing->setIsInBadCollection(false);
    byLink.filter(bad);
    byPage.filter(bad);
    EXPECT_EQ(byLink.rowCount(), 0U);
    EXPECT_EQ(byPage.rowCount(), 0U);
    byPage.filter({});
    EXPECT_EQ(byPage.rowCount(), 2U);
}

// Two-level sorts of the by-link view.
TEST(LinkViewRows, ByLinkSortsRecordsOrOccurrencesByKey)
{
    LinkScanFixture scan;
    KstvUrl* b = scan.record(QStringLiteral("http://e.com/b"), QStringLiteral("200 OK"));
    KstvUrl* external = scan.record(QStringLiteral("http://x.org/a"), QStringLiteral("200 OK"), false);
    KstvUrl* a = scan.record(QStringLiteral("http://e.com/a"), QStringLiteral("200 OK"));
    scan.link(a, b, QStringLiteral("zebra"));
    scan.link(external, b, QStringLiteral("Apple"));
    scan.link(a, b, QStringLiteral("mango"));
    ByLinkRows rows;
    rows.setRecords(scan.records);
    const QStringList discovery { QStringLiteral("http://e.com/b"), QStringLiteral("http://x.org/a"),
        QStringLiteral("http://e.com/a") };

    rows.sortBy({ QStringLiteral("linktext"), true });
    EXPECT_EQ(urls(rows), discovery) << "an occurrence key keeps the record order";
    EXPECT_EQ(childTexts(rows.children(*b)),
        (QStringList { QStringLiteral("Apple"), QStringLiteral("mango"), QStringLiteral("zebra") }));
    rows.sortBy({ QStringLiteral("linktext"), false });
    EXPECT_EQ(childTexts(rows.children(*b)),
        (QStringList { QStringLiteral("zebra"), QStringLiteral("mango"), QStringLiteral("Apple") }));

    rows.sortBy({ QStringLiteral("internal"), true });
    EXPECT_EQ(urls(rows).first(), QStringLiteral("http://x.org/a")) << "internal sorts the records too";
    EXPECT_EQ(childTexts(rows.children(*b)).size(), 3);

    rows.sortBy({ QStringLiteral("linkUrl"), true });
    EXPECT_EQ(urls(rows),
        (QStringList {
            QStringLiteral("http://e.com/a"), QStringLiteral("http://e.com/b"), QStringLiteral("http://x.org/a") }));
    rows.sortBy({ QStringLiteral("timeStamp"), false });
    EXPECT_EQ(urls(rows),
        (QStringList {
            QStringLiteral("http://e.com/a"), QStringLiteral("http://e.com/b"), QStringLiteral("http://x.org/a") }))
        << "a date column leaves the order";
    EXPECT_EQ(childTexts(rows.children(*b)),
        (QStringList { QStringLiteral("zebra"), QStringLiteral("Apple"), QStringLiteral("mango") }))
        << "children in order of discovery";
}

// The by-page view sorts pages by URL and links inside each page separately.
TEST(LinkViewRows, ByPageSortsPagesAndLinksSeparately)
{
    SmallSite site;
    ByPageRows rows;
    rows.setPages({ site.about, site.home });
    EXPECT_EQ(rows.pageAt(0), site.about) << "the page collection's order";
    rows.sortBy({ QStringLiteral("linkUrl"), true });
    EXPECT_EQ(rows.pageAt(0), site.home);
    rows.sortBy({ QStringLiteral("linkText"), false });
    EXPECT_EQ(rows.pageAt(0), site.home) << "a link sort keeps the page order";
    EXPECT_EQ(
        childTexts(rows.children(0)), (QStringList { QStringLiteral("Spring sale"), QStringLiteral("About us") }));
}

// By-status groups by each grouping choice, with a 301 → 200 target; an empty status makes no
// group; the group order is the status text's, ascending or as the status column was sorted.
TEST(LinkViewRows, ByStatusGroupsByTheChosenStatus)
{
    struct GroupingCase {
        int grouping;
        bool reportRedirects;
        QString group;
    };
    const GroupingCase cases[] = {
        { 0, true, QStringLiteral("301 Moved Permanently") },
        { 1, true, QStringLiteral("200 OK") },
        { 2, true, QStringLiteral("200 OK < 301 Moved Permanently") },
        { 2, false, QStringLiteral("200 OK") },
    };
    for (const GroupingCase& test : cases) {
        LinkScanFixture scan;
        scan.defaults.set(QStringLiteral("dontReportRedirects"), !test.reportRedirects);
        KstvUrl* home = scan.record(QStringLiteral("http://e.com/"), QStringLiteral("200 OK"));
        KstvUrl* moved = scan.redirected(QStringLiteral("http://e.com/old"), QStringLiteral("301 Moved Permanently"),
            QStringLiteral("http://e.com/new"), QStringLiteral("200 OK"));
        KstvUrl* unchecked = scan.record(QStringLiteral("http://e.com/later"), QString());
        scan.link(home, moved);
        scan.link(home, unchecked);
        ScanStoreOccurrences occurrences = scan.occurrences();
        ByStatusGroups groups;
        groups.setOptions({ false, true, test.grouping, ModelSettings::fromDefaults(scan.defaults) });
        groups.setSource(&occurrences);
        ASSERT_EQ(groups.groupCount(), 1U) << test.grouping;
        EXPECT_EQ(groups.groupStatus(0), test.group) << test.grouping;
        EXPECT_EQ(groups.totalCount(), 2U) << "the unchecked target's link is still held";
    }
}

TEST(LinkViewRows, ByStatusGroupOrderIsStableAcrossRebuilds)
{
    LinkScanFixture scan;
    KstvUrl* home = scan.record(QStringLiteral("http://e.com/"), QStringLiteral("200 OK"));
    const QStringList statuses { QStringLiteral("500 Internal Server Error"), QStringLiteral("404 Not Found"),
        QStringLiteral("200 OK"), QStringLiteral("410 Gone"), QStringLiteral("Not checked") };
    for (int i = 0; i < statuses.size(); ++i)
        scan.link(
            home, scan.record(QStringLiteral("http://e.com/%1").arg(i), statuses[i]), QStringLiteral("t%1").arg(i));
    ScanStoreOccurrences occurrences = scan.occurrences();
    ByStatusGroups groups;
    groups.setSource(&occurrences);
    auto order = [&groups] {
        QStringList texts;
        for (std::size_t g = 0; g < groups.groupCount(); ++g)
            texts.append(groups.groupStatus(g));
        return texts;
    };
    const QStringList ascending { QStringLiteral("200 OK"), QStringLiteral("404 Not Found"), QStringLiteral("410 Gone"),
        QStringLiteral("500 Internal Server Error"), QStringLiteral("Not checked") };
    EXPECT_EQ(order(), ascending);
    groups.sortBy({ QStringLiteral("status"), false });
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    EXPECT_EQ(order(), descending);
    groups.filter({ QStringLiteral("e.com"), 0, false, ModelSettings {} });
    EXPECT_EQ(order(), descending) << "a new filter keeps the status order";
}

// The flat view: no list of its own without a filter or sort; sorted and then searched it stays
// sorted.
TEST(LinkViewRows, FlatViewSortedThenSearchedStaysSorted)
{
    SmallSite site;
    FlatRows flat;
    flat.setSource(&site.occurrences);
    EXPECT_FALSE(flat.hasOwnList());
    EXPECT_EQ(linkTexts(flat),
        (QStringList { QStringLiteral("About us"), QStringLiteral("Spring sale"), QStringLiteral("Archive") }));

    flat.sortBy({ QStringLiteral("linkText"), true });
    EXPECT_EQ(linkTexts(flat),
        (QStringList { QStringLiteral("About us"), QStringLiteral("Archive"), QStringLiteral("Spring sale") }));
    flat.filter({ QStringLiteral("missing"), 0, false, ModelSettings {} });
    EXPECT_EQ(linkTexts(flat), (QStringList { QStringLiteral("Archive"), QStringLiteral("Spring sale") }));
    flat.sortBy({ QStringLiteral("linkText"), false });
    EXPECT_EQ(linkTexts(flat), (QStringList { QStringLiteral("Spring sale"), QStringLiteral("Archive") }));
    flat.filter({});
    EXPECT_EQ(flat.rowCount(), 3U);
    EXPECT_TRUE(flat.hasOwnList()) << "the sort still applies";
}

// Large lists take the counting sort: equal values keep their order in both directions.
TEST(LinkViewRows, LargeSortsAreStableBothWays)
{
    std::vector<int> values(10000);
    std::vector<int*> rows;
    for (int i = 0; i < int(values.size()); ++i) {
        values[std::size_t(i)] = i;
        rows.push_back(&values[std::size_t(i)]);
    }
    const RankedSort::Ranks ranks = RankedSort::ranksByNumber(rows, [](const int& v) { return v % 3; });
    RankedSort::apply(rows, ranks, false);
    EXPECT_EQ(*rows.front(), 2);
    EXPECT_EQ(*rows[1], 5) << "equal values keep their order";
    EXPECT_EQ(*rows.back(), 9999);
    for (std::size_t i = 1; i < rows.size(); ++i)
        ASSERT_GE(*rows[i - 1] % 3, *rows[i] % 3) << i;
}
