#include "SitemapFixture.h"

#include "sitemap/SitemapRules.h"

#include <QVariantMap>

namespace {

QVariantMap rule(const QString& contains, const QString& priority, const QString& update, bool match)
{
    return { { QStringLiteral("contains"), contains }, { QStringLiteral("priority"), priority },
        { QStringLiteral("update"), update }, { QStringLiteral("match"), match } };
}

// A small site with a page for every reason a page is kept out of the sitemap or one of the
// excluded lists.
const QList<SitemapFixture::PageSpec> mixedSite = {
    SitemapFixture::page(""),
    SitemapFixture::page("about", 1),
    SitemapFixture::page("moved", 1).withStatus("301 Moved Permanently"),
    SitemapFixture::page("deep/page", 3),
    SitemapFixture::page("copy", 2).withCanonical("about"),
    SitemapFixture::page("self", 1).withCanonical("self"),
    SitemapFixture::page("hidden", 1).withNoindex(),
    SitemapFixture::page("both", 2).withCanonical("about").withNoindex(),
    SitemapFixture::page("gone", 1).withStatus("404 Not Found"),
    SitemapFixture::page("gone-marked", 1).withStatus("404 Not Found").withCanonical("about").withNoindex(),
    SitemapFixture::page("broken", 2).withStatus("500 Internal Server Error").withNoindex(),
    SitemapFixture::page("unchecked", 2).withStatus("Not checked"),
    SitemapFixture::page("continue", 2).withStatus("100 Continue"),
    SitemapFixture::page("guide.pdf", 1).asFile(),
};

} // namespace

// Each page lands in the sitemap, in one or both excluded lists, or in none, as the observe
// choices and the include-PDF choice say; failed and unchecked pages stand in no list at all.
TEST_F(SitemapFixture, SplitsPagesIntoSitemapAndExcludedLists)
{
    using Options = SitemapCollection::Options;
    const struct {
        const char* name;
        Options options;
        QStringList sitemap;
        QStringList canonicalElsewhere;
        QStringList noindex;
    } cases[] = {
        { "defaults", {}, { "", "about", "moved", "deep/page", "self" }, { "copy", "both" }, { "hidden", "both" } },
        { "canonical not observed", { .observeCanonicalElsewhere = false },
            { "", "about", "moved", "deep/page", "copy", "self" }, {}, { "hidden", "both" } },
        { "noindex not observed", { .observeRobotsNoindex = false },
            { "", "about", "moved", "deep/page", "self", "hidden" }, { "copy", "both" }, {} },
        { "nothing observed, PDF files included",
            { .observeCanonicalElsewhere = false, .observeRobotsNoindex = false, .includePdfs = true },
            { "", "about", "moved", "deep/page", "copy", "self", "hidden", "both", "guide.pdf" }, {}, {} },
        { "PDF files included", { .includePdfs = true }, { "", "about", "moved", "deep/page", "self", "guide.pdf" },
            { "copy", "both" }, { "hidden", "both" } },
    };
    setPages(mixedSite);
    for (const auto& testCase : cases) {
        sitemap.setOptions(testCase.options);
        EXPECT_EQ(paths(sitemap.getSitemapCollection()), testCase.sitemap) << testCase.name;
        EXPECT_EQ(paths(sitemap.getExcludedFromSitemapBecauseCanonical()), testCase.canonicalElsewhere)
            << testCase.name;
        EXPECT_EQ(paths(sitemap.getExcludedFromSitemapBecauseNoIndex()), testCase.noindex) << testCase.name;
        EXPECT_EQ(sitemap.dataAvailableForSitemap(), !testCase.sitemap.isEmpty()) << testCase.name;
    }
    // The site graph draws every page without the noindex mark, whatever its status.
    EXPECT_EQ(paths(sitemap.getSitemapCollectionIncludingCanonicals()),
        QStringList(
            { "", "about", "moved", "deep/page", "copy", "self", "gone", "unchecked", "continue", "guide.pdf" }));
}

// The lists are rebuilt after the collection or the table's order changed, never answered stale.
TEST_F(SitemapFixture, ListsFollowTheCollectionAndTheTableOrder)
{
    setPages({ page(""), page("b", 2), page("a", 1) });
    EXPECT_EQ(paths(sitemap.getSitemapCollection()), QStringList({ "", "b", "a" }));

    sitemap.add(makePage(page("c", 1).withNoindex()));
    sitemap.add(makePage(page("d", 1)));
    EXPECT_EQ(paths(sitemap.getSitemapCollection()), QStringList({ "", "b", "a", "d" }));
    EXPECT_EQ(paths(sitemap.getExcludedFromSitemapBecauseNoIndex()), QStringList({ "c" }));

    // Equal keys keep the collection's order.
    sitemap.setSortOrder({ QStringLiteral("distancefromhome"), Qt::DescendingOrder });
    EXPECT_EQ(paths(sitemap.getSitemapCollection()), QStringList({ "b", "a", "d", "" }));
    sitemap.setSortOrder({ QStringLiteral("distancefromhome"), Qt::AscendingOrder });
    EXPECT_EQ(paths(sitemap.getSitemapCollection()), QStringList({ "", "a", "d", "b" }));

    sitemap.clear();
    EXPECT_TRUE(sitemap.getSitemapCollection().isEmpty());
    EXPECT_TRUE(sitemap.getExcludedFromSitemapBecauseNoIndex().isEmpty());
    EXPECT_FALSE(sitemap.dataAvailableForSitemap());
}

// The last rule that matches wins: with match on only the whole URL, with match off any
// occurrence ignoring case; a rule without a contains text matches nothing.
TEST(SitemapRules, AppliesTheLastMatchingRule)
{
    const QVariantList rules = {
        rule("/blog/", "0.4", "weekly", false),
        rule("https://site.test/blog/first", "0.9", "yearly", true),
        rule("/BLOG/LATEST", "0.8", "daily", false),
        rule("", "0.1", "never", false),
        QStringLiteral("not a rule"),
        rule("https://site.test/shop", "0.7", "monthly", true),
    };
    const struct {
        const char* url;
        const char* priority; // "" when no rule applies
    } cases[] = {
        { "https://site.test/blog/other", "0.4" },
        { "https://site.test/blog/first", "0.9" },
        { "https://site.test/blog/first?page=2", "0.4" },
        { "https://site.test/blog/latest-news", "0.8" },
        { "https://site.test/Blog/Other", "0.4" },
        { "https://site.test/shop", "0.7" },
        { "https://site.test/shop/", "" },
        { "https://site.test/SHOP", "" },
        { "https://site.test/about", "" },
    };
    const SitemapRules sitemapRules(rules);
    for (const auto& testCase : cases) {
        const std::optional<QVariantMap> applies = sitemapRules.ruleThatApplies(QString::fromLatin1(testCase.url));
        EXPECT_EQ(applies ? applies->value("priority").toString() : QString(), QString::fromLatin1(testCase.priority))
            << testCase.url;
        EXPECT_EQ(sitemapRules.priorityFor(QString::fromLatin1(testCase.url)), QString::fromLatin1(testCase.priority))
            << testCase.url;
    }
}

// A page's priority is the applying rule's, else the default by its distance from the starting
// page; its change frequency is the rule's "update", else its own.
TEST_F(SitemapFixture, PrioritiesAndFrequenciesFollowDepthAndRules)
{
    const struct {
        PageSpec spec;
        const char* priority;
        const char* changeFrequency;
    } cases[] = {
        { page("").withChangeFrequency("daily"), "1.0", "daily" },
        { page("one", 1), "0.5", "" },
        { page("two", 2).withChangeFrequency("weekly"), "0.3", "weekly" },
        { page("three", 3), "0.2", "" },
        { page("seven", 7), "0.2", "" },
        { page("news/today", 1).withChangeFrequency("weekly"), "0.9", "hourly" },
        // The exact rule applies last and has no update: the pattern rule's does not show through.
        { page("news/archive", 7), "0.1", "" },
        // A rule without a priority leaves the depth default in place, one without an update
        // the page's own change frequency.
        { page("plain/page", 2).withChangeFrequency("monthly"), "0.3", "monthly" },
    };
    sitemap.setRules(SitemapRules({
        rule("/news/", "0.9", "hourly", false),
        rule(siteUrl("news/archive"), "0.1", "", true),
        rule("/plain/", "", "", false),
    }));
    for (const auto& testCase : cases) {
        const KstvUrl* page = makePage(testCase.spec);
        const QString context = testCase.spec.path;
        EXPECT_EQ(sitemap.priorityOf(*page), QString::fromLatin1(testCase.priority)) << context.toStdString();
        EXPECT_EQ(sitemap.changeFrequencyOf(*page), QString::fromLatin1(testCase.changeFrequency))
            << context.toStdString();
    }
}

// Reapplying the change frequencies gives each page its rule's "update", or the pane's choice
// when no rule applies.
TEST_F(SitemapFixture, ReappliesChangeFrequencies)
{
    setPages(
        { page("").withChangeFrequency("never"), page("news/a", 1), page("other", 1).withChangeFrequency("yearly") });
    sitemap.setRules(SitemapRules({ rule("/news/", "0.9", "hourly", false) }));
    sitemap.updateChangeFrequencies(QStringLiteral("monthly"));
    QStringList frequencies;
    for (const KstvUrl* page : sitemap.collection())
        frequencies.append(page->getChangeFrequency());
    EXPECT_EQ(frequencies, QStringList({ "monthly", "hourly", "monthly" }));
}

// As a page source the collection hands out the sitemap page list with the rules applied and the
// pages' images, and starts again after a rewind.
TEST_F(SitemapFixture, HandsOutTheSitemapPagesToWriters)
{
    setPages({
        page("")
            .withLastModified("Tue, 15 Nov 1994 08:12:31 GMT")
            .withChangeFrequency("daily")
            .withImages({ "[alt]: A logo", "" }),
        page("hidden", 1).withNoindex(),
        page("news/a b", 2).withChangeFrequency("weekly"),
    });
    sitemap.setRules(SitemapRules({ rule("/news/", "0.8", "hourly", false) }));

    for (int pass = 0; pass < 2; ++pass) {
        sitemap.rewind();
        QList<SitemapPage> pages;
        SitemapPage page;
        while (sitemap.next(page))
            pages.append(page);
        ASSERT_EQ(pages.size(), 2) << "pass " << pass;
        EXPECT_EQ(pages[0].url, siteUrl({}));
        EXPECT_EQ(pages[0].lastModified, QStringLiteral("Tue, 15 Nov 1994 08:12:31 GMT"));
        EXPECT_EQ(pages[0].changeFrequency, QStringLiteral("daily"));
        EXPECT_EQ(pages[0].priority, QStringLiteral("1.0"));
        ASSERT_EQ(pages[0].images.size(), 2);
        EXPECT_EQ(pages[0].images[0].url, siteUrl(QStringLiteral("img/-0.png")));
        EXPECT_EQ(pages[0].images[0].linkText, QStringLiteral("[alt]: A logo"));
        EXPECT_TRUE(pages[0].videos.isEmpty());
        // The previous page's images must not be carried over.
        EXPECT_EQ(pages[1].url, siteUrl(QStringLiteral("news/a b")));
        EXPECT_TRUE(pages[1].images.isEmpty());
        EXPECT_TRUE(pages[1].lastModified.isEmpty());
        EXPECT_EQ(pages[1].changeFrequency, QStringLiteral("hourly"));
        EXPECT_EQ(pages[1].priority, QStringLiteral("0.8"));
    }
}
