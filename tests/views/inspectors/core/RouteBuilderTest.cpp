#include "../InspectorScan.h"

#include "model/ModelSettings.h"
#include "views/inspectors/core/KstvRouteBuilder.h"

#include <gtest/gtest.h>

namespace {

using Appearance = KstvRouteBuilder::Appearance;

/// Home links to a section page, which links to an article with a broken link.
class RouteTest : public ::testing::Test {
protected:
    RouteTest()
    {
        home = scan.page(QStringLiteral("https://example.test/"), QStringLiteral("Home"));
        home->setIsStartingPoint(true);
        section = scan.page(QStringLiteral("https://example.test/news/"), QStringLiteral("News"));
        article = scan.page(QStringLiteral("https://example.test/news/a"), QStringLiteral("Article"));
        broken = scan.page(QStringLiteral("https://example.test/gone"), {}, QStringLiteral("404 Not Found"));
        scan.link(home, section, QStringLiteral("News"));
        scan.link(section, article, QStringLiteral("Read the article"));
        scan.link(article, broken, QStringLiteral("the gone page"));
    }

    /// The positions of the pieces in the document, which must all occur, in that order.
    static void expectInOrder(const QString& document, const QStringList& pieces)
    {
        qsizetype from = 0;
        for (const QString& piece : pieces) {
            const qsizetype at = document.indexOf(piece, from);
            ASSERT_GE(at, 0) << "missing after position " << from << ": " << piece.toStdString() << "\n"
                             << document.toStdString();
            from = at + piece.size();
        }
    }

    InspectorScan scan;
    KstvUrl* home;
    KstvUrl* section;
    KstvUrl* article;
    KstvUrl* broken;
};

// Two clicks from home: click to the section, click to the article, click the link itself, then
// the detail line; no counts with a single occurrence.
TEST_F(RouteTest, TwoClicksDeepGivesThreeStepsThenTheDetailLine)
{
    const std::optional<QString> route = KstvRouteBuilder::locate(*broken, 0, ModelSettings {});
    ASSERT_TRUE(route);
    expectInOrder(*route,
        {
            QStringLiteral("<style>li,p,h1{font-family:arial}h1{font-size:1em;}</style>"),
            QStringLiteral("<h1>Locating the link with target url: \"https://example.test/gone\" on the page: "
                           "\"https://example.test/news/a\". It has status: 404 Not Found.</h1>"
                           "<p>There may be other routes through to this link, this is the shortest.</p>"),
            QStringLiteral("<ul><li>On the page <a href = \"https://example.test/\" target = "
                           "\"Kestrovan\">https://example.test/</a> "
                           "(Home) click the link with text: \"News\"</li></ul>"),
            QStringLiteral("(News) click the link with text: \"Read the article\""),
            QStringLiteral("(Article) click the link with text: \"the gone page\""),
            QStringLiteral(
                "<ul><li>On the page <a href = \"https://example.test/news/a\" target = \"Kestrovan\">"
                "https://example.test/news/a</a> (Article) our link has target url: \"https://example.test/gone\", "
                "link text: \"the gone page\" and status: 404 Not Found</li></ul>"),
        });
    EXPECT_EQ(route->count(QStringLiteral("click the")), 3);
    EXPECT_FALSE(route->contains(QStringLiteral("<p>&nbsp;</p>")));
}

// A link on the starting page itself needs no steps.
TEST_F(RouteTest, OnTheStartingPageThereAreNoSteps)
{
    KstvUrl* contact = scan.page(QStringLiteral("https://example.test/contact"), QStringLiteral("Contact"));
    scan.link(home, contact, QStringLiteral("Contact us"));
    const std::optional<QString> route = KstvRouteBuilder::locate(*contact, 0, ModelSettings {});
    ASSERT_TRUE(route);
    EXPECT_FALSE(route->contains(QStringLiteral("click the")));
    EXPECT_TRUE(route->contains(QStringLiteral("(Home) our link has target url: \"https://example.test/contact\"")));
}

// Counts are of occurrences: one more on the same page reads singular, others on other pages plural.
TEST_F(RouteTest, OccurrenceCountSentences)
{
    scan.link(article, broken, QStringLiteral("again"));
    std::optional<QString> route = KstvRouteBuilder::locate(*broken, 0, ModelSettings {});
    ASSERT_TRUE(route);
    EXPECT_TRUE(
        route->endsWith(QStringLiteral("<p>&nbsp;</p><p>The same link also appears on this page 1 more time. </p>")))
        << route->toStdString();

    scan.link(section, broken, QStringLiteral("from news"));
    scan.link(section, broken, QStringLiteral("from news again"));
    route = KstvRouteBuilder::locate(*broken, 0, ModelSettings {});
    EXPECT_TRUE(
        route->endsWith(QStringLiteral("1 more time. There are 2 more instances of this link on other pages</p>")))
        << route->toStdString();

    // Located on the news page: one more there, two on the article.
    route = KstvRouteBuilder::locate(*broken, 2, ModelSettings {});
    EXPECT_TRUE(route->contains(QStringLiteral("on the page: \"https://example.test/news/\"")));
    EXPECT_TRUE(route->endsWith(
        QStringLiteral("this page 1 more time. There are 2 more instances of this link on other pages</p>")));
}

// Crawled texts are written as text: a title or link text with markup shows its characters.
TEST_F(RouteTest, CrawledTextsAreEscaped)
{
    article->setLinkPageTitle(QStringLiteral("<b>x</b>"));
    scan.link(article, broken, QStringLiteral("a \"quoted\" & <i>odd</i> text"));
    const std::optional<QString> route = KstvRouteBuilder::locate(*broken, 1, ModelSettings {});
    ASSERT_TRUE(route);
    EXPECT_TRUE(route->contains(QStringLiteral("(&lt;b&gt;x&lt;/b&gt;)")));
    EXPECT_FALSE(route->contains(QStringLiteral("<b>x</b>")));
    EXPECT_TRUE(
        route->contains(QStringLiteral("link text: \"a &quot;quoted&quot; &amp; &lt;i&gt;odd&lt;/i&gt; text\"")));
}

// Image targets and linked images read their alt texts after the markers.
TEST_F(RouteTest, AltTextsOfImages)
{
    KstvUrl* image = scan.page(QStringLiteral("https://example.test/logo.png"), {}, QStringLiteral("404 Not Found"));
    image->setIsImage(true);
    scan.link(home, image, QStringLiteral("[alt]: Logo"));
    std::optional<QString> route = KstvRouteBuilder::locate(*image, 0, ModelSettings {});
    ASSERT_TRUE(route);
    EXPECT_TRUE(route->contains(QStringLiteral("Locating the image with target url")));
    EXPECT_TRUE(
        route->contains(QStringLiteral("our image has url: \"https://example.test/logo.png\", alt text: \" Logo\"")));

    KstvUrl* big = scan.page(QStringLiteral("https://example.test/big.html"), {}, QStringLiteral("404 Not Found"));
    scan.link(section, big, QStringLiteral("[linked img] Big picture"));
    scan.link(home, big, QStringLiteral("[linked img]"));
    route = KstvRouteBuilder::locate(*big, 0, ModelSettings {});
    EXPECT_TRUE(route->contains(QStringLiteral("(Home) click the link with text: \"News\"")));
    EXPECT_TRUE(route->contains(QStringLiteral("(News) click the image with alt text: \"Big picture\"")));
    EXPECT_TRUE(route->contains(QStringLiteral("is an image with alt text: \"Big picture\"")));
    route = KstvRouteBuilder::locate(*big, 1, ModelSettings {});
    EXPECT_TRUE(route->contains(QStringLiteral("is an image with alt text: \"\"")));
}

TEST_F(RouteTest, DarkAppearanceWritesWhite)
{
    const std::optional<QString> route = KstvRouteBuilder::locate(*broken, 0, ModelSettings {}, Appearance::Dark);
    ASSERT_TRUE(route);
    EXPECT_TRUE(
        route->startsWith(QStringLiteral("<style>li,p,h1{font-family:arial;color:white}h1{font-size:1em;}</style>")));
}

// An index outside the list, or an occurrence without a page, gives no route; a page without a
// way back (or a circle of first links) ends the walk with the steps found so far.
TEST_F(RouteTest, MissingOccurrencesAndBrokenWaysBack)
{
    EXPECT_FALSE(KstvRouteBuilder::locate(*broken, 1, ModelSettings {}));
    EXPECT_FALSE(KstvRouteBuilder::locate(*broken, -1, ModelSettings {}));
    KstvLinkInstance* orphan = scan.store.createInstance();
    orphan->setTarget(broken);
    broken->addInboundInstance(orphan);
    EXPECT_FALSE(KstvRouteBuilder::locate(*broken, 1, ModelSettings {}));

    KstvUrl* a = scan.page(QStringLiteral("https://example.test/a"), QStringLiteral("A"));
    KstvUrl* b = scan.page(QStringLiteral("https://example.test/b"), QStringLiteral("B"));
    KstvUrl* lost = scan.page(QStringLiteral("https://example.test/lost"), {}, QStringLiteral("404 Not Found"));
    scan.link(b, a, QStringLiteral("to a"));
    scan.link(a, b, QStringLiteral("to b"));
    scan.link(a, lost, QStringLiteral("lost"));
    const std::optional<QString> route = KstvRouteBuilder::locate(*lost, 0, ModelSettings {});
    ASSERT_TRUE(route);
    EXPECT_EQ(route->count(QStringLiteral("click the")), 2) << route->toStdString();
}

} // namespace
