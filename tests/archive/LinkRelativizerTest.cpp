/*
 * Feeds small HTML pages to LinkRelativizer::relativize and compares the bytes that come back with
 * exact expected text. Nearly all checks go through rewritten, which turns a declined page into a
 * marker string; the table-driven tests reach it through expectCases. The tests share no state, so
 * they can run in any order. Between them they fix which pages are declined, which attributes
 * change and to what, and what must pass through untouched, from script bodies to truncated tags
 * and inputs of millions of bytes.
 */
#include "archive/LinkRelativizer.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

namespace {

// The defaults are a page in the archive's top directory with no session parameter. The order
// differs from relativize, which takes the domain second; here it comes last because no test
// overrides it.
QByteArray rewritten(const QByteArray& page, int depth = 0, const QString& sessid = {},
    const QString& domain = QStringLiteral("example.com"))
{
    const std::optional<QByteArray> out = LinkRelativizer::relativize(page, domain, depth, sessid);
    // The marker keeps a declined page apart from one accepted but left unchanged: comparing
    // against the input passes only if relativize returned a value.
    return out.value_or(QByteArray("<declined>"));
}

// One page, the directory depth it is archived at, and the exact bytes expected. The session
// parameter is not here because one value serves a whole table.
struct PageCase {
    const char* input;
    int depth;
    const char* expected;
};

// Uses EXPECT, so one failing row does not hide the rows after it; the input and depth in the
// message identify the row.
void expectCases(const std::initializer_list<PageCase>& cases, const QString& sessid = {})
{
    for (const PageCase& c : cases)
        EXPECT_EQ(rewritten(c.input, c.depth, sessid).toStdString(), std::string(c.expected))
            << c.input << " depth " << c.depth;
}

TEST(LinkRelativizer, DeclinesPagesWithNothingToRewrite)
{
    // The last page shows that the search for something to rewrite does not ignore case
    // completely: Href is not enough, while the HREF link in the next test is rewritten.
    const char* declined[] = {
        "",
        "<p>no links at all</p>",
        "<a Href=\"x.html\">mixed case only</a>",
    };
    for (const char* page : declined)
        EXPECT_FALSE(LinkRelativizer::relativize(QByteArray(page), QStringLiteral("example.com"), 0, {}).has_value())
            << page;

    // Neither page contains href, so a frameset or a meta refresh is enough for a page to be
    // accepted, even when the output equals the input.
    const char* accepted[] = {
        "<frameset></frameset>",
        "<meta http-equiv=\"refresh\" content=\"0; url=other.html\">",
    };
    for (const char* page : accepted)
        EXPECT_EQ(rewritten(page), QByteArray(page)) << page;
}

// Links to the site become the archive's relative file names; links elsewhere keep their text.
TEST(LinkRelativizer, RewritesLinksToArchiveNames)
{
    // A name is built from the decoded link. At depth 1, /shop/item.php?id=3&amp;c=1 gets one ../,
    // its ? becomes q and its & becomes a, and .html is added, giving
    // ../shop/item.phpqid=3ac=1.html. Without a query, .php is replaced instead, and a path
    // without an extension becomes a directory holding index.html. The host must match whole, in
    // either case of letters, so a subdomain or a longer host that merely starts with the domain
    // counts as another site.
    expectCases({
        { "<a href=\"/about.php\">x</a>", 2, "<a href=\"../../about.html\">x</a>" },
        { "<a href='contact/'>x</a>", 0, "<a href='contact/index.html'>x</a>" },
        { "<A HREF=news.php class=x>n</A>", 0, "<A HREF=news.html class=x>n</A>" },
        { "<a href=\"/shop/item.php?id=3&amp;c=1\">", 1, "<a href=\"../shop/item.phpqid=3ac=1.html\">" },
        // the same page written absolutely reaches the same file
        { "<a href=\"http://example.com/shop/item.php?id=3&c=1\">", 1, "<a href=\"../shop/item.phpqid=3ac=1.html\">" },
        { "<a href=\"https://EXAMPLE.com/blog\">", 0, "<a href=\"blog/index.html\">" },
        { "<a href=\"report.asp?x=1\">", 0, "<a href=\"report.aspqx=1.html\">" },
        { "<a href=\"page.aspx\">", 0, "<a href=\"page.aspx\">" },
        { "<a href=\"/a.php#team\">", 0, "<a href=\"a.html#team\">" },
        { "<a href=\"/\">", 0, "<a href=\"index.html\">" },
        { "<a href=\"http://example.com\">", 2, "<a href=\"../../index.html\">" },
        { "<frameset><frame src=\"/menu.php\">", 1, "<frameset><frame src=\"../menu.html\">" },
        { "<a\n  href = \"/x/\" >", 1, "<a\n  href = \"../x/index.html\" >" },
        // other sites, and schemes and fragments that are not archive pages
        { "<a href=\"http://other.org/a.php\">", 0, "<a href=\"http://other.org/a.php\">" },
        { "<a href=\"http://shop.example.com/a.php\">", 0, "<a href=\"http://shop.example.com/a.php\">" },
        { "<a href=\"http://example.com.evil.org/a\">", 0, "<a href=\"http://example.com.evil.org/a\">" },
        { "<a href=\"http://other.org/?u=example.com/a\">", 0, "<a href=\"http://other.org/?u=example.com/a\">" },
        { "<a href=\"mailto:me@example.com\">", 0, "<a href=\"mailto:me@example.com\">" },
        { "<a href=\"javascript:void(0)\">", 0, "<a href=\"javascript:void(0)\">" },
        { "<a href=\"#top\">", 0, "<a href=\"#top\">" },
        { "<a href=\"\">", 0, "<a href=\"\">" },
        // only the href value of a recognised tag changes
        { "<a title=\"href=/x.php\" href=\"/y.php\">", 0, "<a title=\"href=/x.php\" href=\"y.html\">" },
        { "<area href=\"/x.php\"><form action=\"/x.php\">", 0, "<area href=\"/x.php\"><form action=\"/x.php\">" },
        { "<abbr title=\"/x.php\">href</abbr>", 0, "<abbr title=\"/x.php\">href</abbr>" },
    });
}

TEST(LinkRelativizer, RemovesTheSessionParameterFromLinks)
{
    // The session goes before the file name is built. With sid=9 removed, a.php?sid=9 has no query
    // left and becomes a.html, so visits under different sessions reach the same file.
    expectCases(
        {
            { "<a href=\"a.php?x=1&sid=9\">", 0, "<a href=\"a.phpqx=1.html\">" },
            { "<a href=\"a.php?sid=9\">", 0, "<a href=\"a.html\">" },
        },
        QStringLiteral("sid="));

    struct Case {
        const char* link;
        const char* expected;
    };
    // The separator before the parameter goes with it, except when another parameter follows a
    // leading session: a.php?sid=9&y=2 keeps both its ? and the next &.
    const Case cases[] = {
        { "a.php?x=1&sid=9", "a.php?x=1" },
        { "a.php?sid=9", "a.php" },
        { "a.php?sid=9&y=2", "a.php?&y=2" },
        { "a.php?x=1&sid=9&y=2", "a.php?x=1&y=2" },
        { "a.php?x=1", "a.php?x=1" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(LinkRelativizer::removeSessionIdFrom(QString::fromLatin1(c.link), QStringLiteral("sid=")),
            QString::fromLatin1(c.expected))
            << c.link;
}

// Resources stay on the live site: relative image and link-element URLs become absolute, against
// the site's root or the page's base, which itself is neutralised.
TEST(LinkRelativizer, MakesResourceUrlsAbsolute)
{
    // Depth plays no part here: at depth 3, img/a.png still resolves from the site's root. The
    // base becomes ./ because a browser would otherwise resolve the rewritten archive names
    // against the live site. In a srcset each candidate is resolved separately and keeps its
    // descriptor. The href after the image tags is plain text; a page without it can be declined,
    // as the mixed-case one above is.
    expectCases({
        { "<img src=\"img/a.png\">href", 3, "<img src=\"http://example.com/img/a.png\">href" },
        { "<base href=\"http://example.com/dir/\"><img src=\"img/a.png\">", 0,
            "<base href=\"./\"><img src=\"http://example.com/dir/img/a.png\">" },
        { "<base href=\"//cdn.example.com/s/\"><img src=\"a.png\">", 0,
            "<base href=\"./\"><img src=\"http://cdn.example.com/s/a.png\">" },
        { "<link rel=stylesheet href=\"/css/s.css\">", 1,
            "<link rel=stylesheet href=\"http://example.com/css/s.css\">" },
        { "<img src=\"//cdn.org/a.png\">href", 0, "<img src=\"http://cdn.org/a.png\">href" },
        { "<img src=\"http://other.org/a.png\">href", 0, "<img src=\"http://other.org/a.png\">href" },
        { "<img src=\"data:image/png;base64,AAA=\">href", 0, "<img src=\"data:image/png;base64,AAA=\">href" },
        { "<img srcset=\"a.jpg 1x, b.jpg 2x\">href", 0,
            "<img srcset=\"http://example.com/a.jpg 1x, http://example.com/b.jpg 2x\">href" },
        { "<img srcset=\"a.jpg, b.jpg 2x\">href", 0,
            "<img srcset=\"http://example.com/a.jpg, http://example.com/b.jpg 2x\">href" },
        { "<img srcset=\"a.jpg\">href", 0, "<img srcset=\"http://example.com/a.jpg\">href" },
    });
}

// Comments, scripts and style sheets are copied as they are, whatever they hold.
TEST(LinkRelativizer, LeavesCommentsScriptsAndStylesAlone)
{
    // The link after each closed region proves that rewriting resumes there. An escaped <\/script>
    // does not end a script, a closing style tag may differ in case and hold a space, and an
    // unterminated comment runs to the end of the page.
    expectCases({
        { "<!-- <a href=\"/x.php\"> --><a href=\"/y.php\">", 0, "<!-- <a href=\"/x.php\"> --><a href=\"y.html\">" },
        { "<script>s='<a href=\"/x.php\">'</script><a href=\"/y.php\">", 0,
            "<script>s='<a href=\"/x.php\">'</script><a href=\"y.html\">" },
        { "<script>s='<\\/script><a href=\"/x.php\">'</script><a href=\"/y.php\">", 0,
            "<script>s='<\\/script><a href=\"/x.php\">'</script><a href=\"y.html\">" },
        { "<STYLE>a{}/*<a href=\"/x.php\">*/</style ><a href=\"/y.php\">", 0,
            "<STYLE>a{}/*<a href=\"/x.php\">*/</style ><a href=\"y.html\">" },
        { "<!-- unterminated <a href=\"/x.php\">", 0, "<!-- unterminated <a href=\"/x.php\">" },
    });
}

// Whatever a value decodes to, the written attribute cannot be broken out of.
TEST(LinkRelativizer, EscapesWrittenValues)
{
    // Values are decoded, renamed and escaped again. A raw quote would end a quoted value and a
    // raw space an unquoted one, so both return as references. Non-ASCII letters become numeric
    // references, which read the same in any page encoding: the bytes C3 BC come back as &#xFC;.
    expectCases({
        { "<a href=\"/a&quot;onclick=&quot;x.php\">", 0, "<a href=\"a&quot;onclick=&quot;x.html\">" },
        { "<a href=/a&#32;b.php>", 0, "<a href=a&#32;b.html>" },
        { "<a href=\"/caf&eacute;/\">", 0, "<a href=\"caf&#xE9;/index.html\">" },
        { "<a href=\"/gr\xC3\xBC\xC3\x9F.php\">", 0, "<a href=\"gr&#xFC;&#xDF;.html\">" },
    });
}

TEST(LinkRelativizer, ReproducesAnUntouchedPageByteForByte)
{
    QByteArray page("\xEF\xBB\xBF<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head>\r\n"
                    "<body><a href=\"http://other.org/a b&amp;c\" >x</a>\x00\xFF<p>caf\xC3\xA9</p>");
    // The explicit length, four letters and two control bytes, carries the zero byte into the
    // array; without it the copy would stop there.
    page.append(QByteArray("tail\0\x01", 6));
    EXPECT_EQ(rewritten(page), page);
}

// Hostile pages are copied through without being cut, and a value too long to rewrite is kept
// whole rather than cut into a broken link.
TEST(LinkRelativizer, SurvivesHostileMarkup)
{
    // One slash, 1200 letters and .php make 1205 bytes, which must be over the limit for this case
    // to hold.
    const QByteArray longValue = "/" + QByteArray(1200, 'x') + ".php";
    const QByteArray longLink = "<a href=\"" + longValue + "\">";
    EXPECT_EQ(rewritten(longLink), longLink);

    // The slash and .php take five bytes, so the value is exactly maximumValueBytes long and must
    // still be rewritten. The limit applies to the value as read: the expected name drops those
    // five bytes and adds .html.
    const QByteArray atLimit = "/" + QByteArray(LinkRelativizer::maximumValueBytes - 5, 'y') + ".php";
    EXPECT_EQ(
        rewritten("<a href=\"" + atLimit + "\">"), "<a href=\"" + atLimit.mid(1, atLimit.size() - 5) + ".html\">");

    const QByteArray truncatedEnds[] = {
        "<a href=\"/x.php",
        "<a href=",
        "<a href",
        "href<a ",
        "href<",
        "href<img src='a.png",
        "<script>href",
        "<a href=\"/x.php\"<a href=\"/y.php\">",
    };
    for (const QByteArray& page : truncatedEnds) {
        const QByteArray out = rewritten(page);
        // This page alone has a complete quoted value, so its link is rewritten although a new tag
        // starts before any closing bracket. The first entry lacks the closing quote and stays as
        // it is.
        if (page.startsWith("<a href=\"/x.php\"<"))
            EXPECT_EQ(out, "<a href=\"x.html\"<a href=\"y.html\">");
        else
            EXPECT_EQ(out, page) << page.constData();
    }

    // Huge inputs of tag starts, unterminated quotes and attributes stay linear.
    const QByteArray floods[] = {
        QByteArray("href") + QByteArray(2'000'000, '<'),
        QByteArray("<a href=\"") + QByteArray(3'000'000, 'a'),
        QByteArray("href<a ") + QByteArray(2'000'000, '='),
        QByteArray("<a title=\"") + QByteArray(2'000'000, '\'') + "href",
        QByteArray("<img srcset=\"") + QByteArray(900, ' ') + "\">href",
    };
    for (const QByteArray& page : floods)
        EXPECT_EQ(rewritten(page).size(), page.size());
}

// A whole page in a single-byte encoding, as archived at depth 1 with a session parameter.
TEST(LinkRelativizer, RewritesAPageAsTheGoldenFileShows)
{
    const QByteArray page = TestSupport::readTestData(TARVELIN_TEST_DATA, "shop-page.html");
    const QByteArray expected = TestSupport::readTestData(TARVELIN_TEST_DATA, "shop-page.depth1.html");
    // Stops at an empty input, which relativize declines, rather than comparing the marker with
    // the golden text.
    ASSERT_FALSE(page.isEmpty());
    EXPECT_EQ(rewritten(page, 1, QStringLiteral("sid=")).toStdString(), expected.toStdString());
}

}
